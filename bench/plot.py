#!/usr/bin/python3
"""Figures of the benchmarks, from Google Benchmark's JSON output.

    ./build/bench/VornAppleseedBench --benchmark_filter=<regex> --benchmark_repetitions=3 \\
        --benchmark_out=run.json --benchmark_out_format=json
    /usr/bin/python3 bench/plot.py run.json [more.json ...] [--out DIR]

Writes every figure of FIGURES whose benchmarks appear in the given files, as SVG into bench/ (or
DIR), and names each file it writes. Each bar or point is the median of the counter over every
repetition in every file given, with a whisker from the lowest value to the highest; where a file
holds only aggregates (--benchmark_report_aggregates_only), its median rows are taken instead. The
same input gives the same bytes: no dates, and ids from a fixed salt.

Needs matplotlib, from Debian's python3-matplotlib: run it with /usr/bin/python3, since a Python
of its own (pyenv's, a virtual environment's) does not see Debian's modules. It is a tool, not a
build dependency.
"""

import argparse
import json
import os
import re
import statistics
import sys

# One entry per figure: a new family of benchmarks is one more entry.
# - file: the SVG written, beside this script;
# - pattern: a regular expression that the benchmarks' names match;
# - kind: "bars" (one row of bars per benchmark, across) or "lines" (one line per benchmark
#   function and counter, against the benchmark's first argument, on a logarithmic axis);
# - series: the counters drawn, with their legend texts;
# - axis: the text of the value axis; x: that of the argument axis (lines);
# - reference: optional (value, text) drawn as a dashed line, such as the baseline's 1 or a target;
# - legend_below: optional, True to put the legend under the axes, where bars fill them.
FIGURES = [
    {
        "file": "mesh_vs_loop.svg",
        "title": "Mesh conversion against the plain loop",
        "pattern": r"^BM_(StaticQuads|StaticTriangles|StaticConcave|SmallMeshes|Deformation|"
                   r"Resample3To4)/",
        "kind": "bars",
        "series": {
            "vs_loop": "conversion over the plain loop",
            "vs_splitting_loop": "over a loop that finds the reflex corners itself",
            "keys_vs_loop": "deformation keys alone over the loop's keys",
        },
        "axis": "time over the plain loop's, same iterations",
        "reference": (1.0, "plain loop"),
    },
    {
        "file": "curves_vs_loop.svg",
        "title": "Curves conversion against the plain loop",
        "pattern": r"^BM_Curves(Linear|BSpline)/",
        "kind": "bars",
        "series": {
            "vs_loop": "conversion over the plain loop",
            "peak_vs_output": "peak memory growth over the output's bytes",
        },
        "axis": "ratio, same iterations",
        "reference": (1.0, "plain loop; the output's bytes"),
    },
    {
        "file": "subdivision_vs_osd.svg",
        "title": "Subdivision against OpenSubdiv's own refinement",
        "pattern": r"^BM_Subdivision(Quads|RealCage)/",
        "kind": "bars",
        "series": {
            "vs_osd_and_loop": "conversion over OpenSubdiv's refinement and the plain loop",
            "vs_osd": "conversion over OpenSubdiv's refinement alone",
        },
        "axis": "time over the baseline's, same iterations",
        "reference": (1.0, "baseline"),
        "legend_below": True,
    },
    {
        "file": "shading_per_shader.svg",
        "title": "Shader network conversion: time per shader",
        "pattern": r"^BM_(Chain|Lattice)Conversion/",
        "kind": "lines",
        "series": {
            "us_per_shader": "one network of N shaders",
            "us_per_shader_at_1e3": "N / 1000 networks of 1000, same pairs",
        },
        "axis": "µs per shader",
        "x": "shaders in the network (N)",
    },
    {
        "file": "shading_vs_1e3.svg",
        "title": "Shader network conversion: cost of size",
        "pattern": r"^BM_(Chain|Lattice)Conversion/",
        "kind": "lines",
        "series": {
            "vs_1e3": "vs_1e3 (distinct networks of 1000)",
            "vs_1e3_same_network": "vs_1e3_same_network (one network of 1000 again)",
        },
        "axis": "time per shader over that of 1000-shader networks",
        "x": "shaders in the network (N)",
        "reference": (1.3, "target"),
    },
]

# Parts of a benchmark's name that say how it was run, not what it measures.
RUN_SETTINGS = re.compile(r"^(manual_time|real_time|process_time|(iterations|repeats|threads|"
                          r"min_time|min_warmup_time):.*)$")


def load_values(paths):
    """{benchmark name: {counter: [values]}}, the names in order of first appearance."""
    values = {}
    for path in paths:
        with open(path, encoding="utf-8") as stream:
            benchmarks = json.load(stream).get("benchmarks", [])
        iterations = [b for b in benchmarks if b.get("run_type", "iteration") == "iteration"]
        medians = [b for b in benchmarks
                   if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"]
        for benchmark in iterations or medians:
            if benchmark.get("error_occurred"):
                continue
            counters = values.setdefault(benchmark.get("run_name", benchmark["name"]), {})
            for key, value in benchmark.items():
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    counters.setdefault(key, []).append(float(value))
    return values


def split_name(name):
    """("StaticQuads", [("faces", "10000")]) for "BM_StaticQuads/faces:10000/manual_time"."""
    parts = name.split("/")
    function = parts[0][3:] if parts[0].startswith("BM_") else parts[0]
    args = []
    for part in parts[1:]:
        if RUN_SETTINGS.match(part):
            continue
        key, _, value = part.rpartition(":")
        args.append((key, value))
    return function, args


def pretty_number(text):
    """A power of ten as 10^k (mathtext), anything else as it is."""
    if re.fullmatch(r"10*", text) and len(text) > 3:
        return "$10^{%d}$" % (len(text) - 1)
    return text


def words(function):
    """"static quads" for "StaticQuads", "resample 3 to 4" for "Resample3To4"."""
    return " ".join(w.lower() for w in re.findall(r"[A-Z][a-z]*|[0-9]+", function))


def row_label(name):
    function, args = split_name(name)
    described = [f"{pretty_number(value)} {key}".strip() for key, value in args]
    return ", ".join([words(function)] + described)


def ordered(rows):
    """The rows by benchmark function, in order of first appearance, then by their arguments'
    values, whichever file held them."""
    functions = {}
    for name in rows:
        functions.setdefault(split_name(name)[0], len(functions))

    def key(name):
        function, args = split_name(name)
        numbers = []
        for _, value in args:
            try:
                numbers.append(float(value))
            except ValueError:
                numbers.append(float("inf"))
        return functions[function], numbers

    return {name: rows[name] for name in sorted(rows, key=key)}


def summary(samples):
    """(median, lowest, highest)."""
    return statistics.median(samples), min(samples), max(samples)


def draw_bars(axes, figure, rows):
    names = [name for name in rows if any(key in rows[name] for key in figure["series"])]
    series = [key for key in figure["series"] if any(key in rows[name] for name in names)]
    # Each row's bars are centred on it, however many of the counters it has.
    height = 0.8 / max(sum(key in rows[name] for key in series) for name in names)
    bars = {key: ([], [], [], []) for key in series}
    for row, name in enumerate(names):
        present = [key for key in series if key in rows[name]]
        for index, key in enumerate(present):
            median, lowest, highest = summary(rows[name][key])
            positions, medians, below, above = bars[key]
            positions.append(row + (index - (len(present) - 1) / 2) * height)
            medians.append(median)
            below.append(median - lowest)
            above.append(highest - median)
    for colour, (key, (positions, medians, below, above)) in enumerate(bars.items()):
        axes.barh(positions, medians, height=height, xerr=[below, above], capsize=2,
                  label=figure["series"][key], color=f"C{colour}", error_kw={"lw": 0.8})
        for position, median in zip(positions, medians):
            axes.annotate(f"{median:.2f}", (0, position), xytext=(3, 0),
                          textcoords="offset points", va="center", fontsize=7, color="white")
    axes.set_yticks(range(len(names)), [row_label(name) for name in names])
    axes.invert_yaxis()
    axes.set_xlabel(figure["axis"])
    axes.set_xlim(left=0)
    if "reference" in figure:
        value, text = figure["reference"]
        axes.axvline(value, color="black", lw=0.8, ls="--", label=text)
    axes.grid(axis="x", lw=0.3)
    return len(names)


def draw_lines(axes, figure, rows):
    functions = {}
    for name, counters in rows.items():
        function, args = split_name(name)
        if args:
            functions.setdefault(function, []).append((float(args[0][1]), counters))
    styles = ["-", "--", ":", "-."]
    drawn = 0
    for colour, (function, points) in enumerate(functions.items()):
        points.sort(key=lambda point: point[0])
        for style, key in zip(styles, figure["series"]):
            xs, medians, below, above = [], [], [], []
            for x, counters in points:
                if key in counters:
                    median, lowest, highest = summary(counters[key])
                    xs.append(x)
                    medians.append(median)
                    below.append(median - lowest)
                    above.append(highest - median)
            if xs:
                axes.errorbar(xs, medians, yerr=[below, above], color=f"C{colour}", ls=style,
                              marker="o", ms=3, capsize=2, lw=1,
                              label=f"{words(function)}: {figure['series'][key]}")
                drawn += 1
    axes.set_xscale("log")
    axes.set_xlabel(figure["x"])
    axes.set_ylabel(figure["axis"])
    axes.set_ylim(bottom=0)
    if "reference" in figure:
        value, text = figure["reference"]
        axes.axhline(value, color="black", lw=0.8, ls="--", label=text)
    axes.grid(lw=0.3)
    return drawn


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("results", nargs="+", help="Google Benchmark JSON files")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="folder for the SVG files (default: bench/)")
    options = parser.parse_args()

    try:
        import matplotlib
    except ImportError:
        sys.exit("bench/plot.py needs matplotlib: install Debian's python3-matplotlib "
                 "(apt-get install python3-matplotlib) and run the script with /usr/bin/python3.")
    matplotlib.use("svg")
    import matplotlib.pyplot as pyplot

    matplotlib.rcParams.update({"svg.hashsalt": "VornAppleseed", "font.size": 8})
    values = load_values(options.results)
    written = 0
    for figure in FIGURES:
        rows = ordered({name: counters for name, counters in values.items()
                        if re.search(figure["pattern"], name)})
        if not rows:
            print(f"{figure['file']}: no benchmark matches {figure['pattern']}, not written")
            continue
        height = 3.2 if figure["kind"] == "lines" else 0.9 + 0.28 * len(rows)
        fig, axes = pyplot.subplots(figsize=(7, height))
        draw = draw_bars if figure["kind"] == "bars" else draw_lines
        if draw(axes, figure, rows) == 0:
            print(f"{figure['file']}: no counter of {list(figure['series'])}, not written")
            pyplot.close(fig)
            continue
        axes.set_title(figure["title"])
        if figure.get("legend_below"):
            axes.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), fontsize=7)
        else:
            axes.legend(loc="best", fontsize=7)
        fig.tight_layout()
        path = os.path.join(options.out, figure["file"])
        fig.savefig(path, format="svg", metadata={"Date": None})
        pyplot.close(fig)
        print(path)
        written += 1
    if written == 0:
        sys.exit("no figure written: the files hold none of the benchmarks of FIGURES")


if __name__ == "__main__":
    main()
