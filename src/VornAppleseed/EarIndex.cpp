#include "EarIndex.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using VornAppleseed::MeshAlgo::Detail::Ear;
using VornAppleseed::MeshAlgo::Detail::EarIndex;
using VornAppleseed::MeshAlgo::Detail::Point2;

// The largest float at most `v`, and the smallest at least `v`.
float floatBelow(double v)
{
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float floatAbove(double v)
{
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// Grows the box of `node` to hold `p`; false when it held it already.
bool hold(EarIndex::Node& node, const Point2& p)
{
    const float low[2] = {floatBelow(p.x), floatBelow(p.y)};
    const float high[2] = {floatAbove(p.x), floatAbove(p.y)};
    bool grown = false;
    for (int axis = 0; axis < 2; ++axis)
    {
        grown |= low[axis] < node.low[axis] || high[axis] > node.high[axis];
        node.low[axis] = std::min(node.low[axis], low[axis]);
        node.high[axis] = std::max(node.high[axis], high[axis]);
    }
    return grown;
}

// What a copying index keeps of a corner's position, by entry: the bits of its FloatPoint.
std::uint64_t blockerPosition(const Point2& p, bool blocking)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const EarIndex::FloatPoint point =
        blocking ? EarIndex::FloatPoint{float(p.x), float(p.y)} : EarIndex::FloatPoint{nan, nan};
    std::uint64_t bits;
    std::memcpy(&bits, &point, sizeof bits);
    return bits;
}

// An edge of an ear, ready to tell the boxes of the index that lie wholly right of it.
struct EarEdge
{
    Point2 from;
    double dx;
    double dy;
    // Far above the rounding of the side test at any point of the ear's box, which is a few units
    // of the last place of the products it sums, whose factors the box bounds.
    double margin;

    EarEdge(const Point2& a, const Point2& b, const Ear& ear)
        : from(a), dx(b.x - a.x), dy(b.y - a.y),
          margin(1e-12 * (std::fabs(dx) * (ear.high.y - ear.low.y) +
                          std::fabs(dy) * (ear.high.x - ear.low.x)))
    {
    }

    // Whether every point of the box from `low` to `high` (within the ear's) lies right of the
    // edge beyond rounding, so that none can be in the ear: the side test is linear in the point,
    // so the box corner furthest left stands for the box.
    bool hasRightOf(const Point2& low, const Point2& high) const
    {
        const Point2 leftmost = {dy > 0.0 ? low.x : high.x, dx > 0.0 ? high.y : low.y};
        return dx * (leftmost.y - from.y) - dy * (leftmost.x - from.x) < -margin;
    }
};

} // namespace

// The cell of x and of y (16 bits each, from the ring's box) with their bits interleaved. Both
// cells grow with their coordinate, so a point in a box falls between the places of the box's
// lowest and highest corners.
std::uint32_t VornAppleseed::MeshAlgo::Detail::EarIndex::curveKey(const Point2& p) const
{
    // Not-a-number (an offset of 0 times the infinite scale of a subnormal extent) counts as 0,
    // the offset's own cell.
    const auto cell = [](double offset, double scale)
    {
        const double at = offset * scale;
        return at >= 65535.0 ? 65535u : at > 0.0 ? std::uint32_t(at) : 0u;
    };
    // Spreads the 16 bits of `v` to the even bits.
    const auto spread = [](std::uint32_t v)
    {
        v = (v | (v << 8)) & 0x00ff00ffu;
        v = (v | (v << 4)) & 0x0f0f0f0fu;
        v = (v | (v << 2)) & 0x33333333u;
        return (v | (v << 1)) & 0x55555555u;
    };
    return spread(cell(p.x - m_origin.x, m_scale.x)) |
           (spread(cell(p.y - m_origin.y, m_scale.y)) << 1);
}

// The corners sorted by their places on the curve (a radix sort, a byte at a time), the nodes
// made from an explicit list (their depth is bounded, by 32 bits of place and then halving, but
// large), and the blockers' boxes from the leaves up.
void VornAppleseed::MeshAlgo::Detail::EarIndex::build(const Ring& ring, std::uint32_t first,
                                                      std::uint32_t count, size_t faceSize)
{
    const double infinity = std::numeric_limits<double>::infinity();
    Point2 low = {infinity, infinity};
    Point2 high = {-infinity, -infinity};
    m_entries.resize(count);
    m_sorting.resize(count);
    std::uint32_t corner = first;
    for (std::uint32_t i = 0; i < count; ++i, corner = ring.next[corner])
    {
        const Point2& p = ring.projected[corner];
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        m_entries[i] = corner;
    }
    m_origin = low;
    m_scale = {high.x > low.x ? 65535.0 / (high.x - low.x) : 0.0,
               high.y > low.y ? 65535.0 / (high.y - low.y) : 0.0};
    for (std::uint64_t& entry : m_entries)
    {
        entry |= std::uint64_t(curveKey(ring.projected[std::uint32_t(entry)])) << 32;
    }
    for (unsigned shift = 32; shift < 64; shift += 8)
    {
        std::uint32_t starts[257] = {};
        for (const std::uint64_t entry : m_entries)
        {
            ++starts[((entry >> shift) & 0xffu) + 1];
        }
        for (int digit = 0; digit < 256; ++digit)
        {
            starts[digit + 1] += starts[digit];
        }
        for (const std::uint64_t entry : m_entries)
        {
            m_sorting[starts[(entry >> shift) & 0xffu]++] = entry;
        }
        m_entries.swap(m_sorting);
    }
    const auto keyAt = [this](std::uint32_t i) { return std::uint32_t(m_entries[i] >> 32); };

    m_copied = count >= CopiedRing;
    m_leafOf.resize(faceSize);
    m_entryOf.resize(m_copied ? faceSize : 0);
    m_blocking.resize(faceSize);
    m_nodes.clear();
    m_spans.clear();
    m_nodes.push_back({});
    m_spans.push_back({0, count, 0, 0});
    m_unsplit.assign(1, 0);
    while (!m_unsplit.empty())
    {
        const std::uint32_t k = m_unsplit.back();
        m_unsplit.pop_back();
        const std::uint32_t begin = m_spans[k].begin;
        const std::uint32_t end = m_spans[k].end;
        if (end - begin <= LeafSize)
        {
            continue;
        }
        const std::uint32_t firstKey = keyAt(begin);
        const std::uint32_t lastKey = keyAt(end - 1);
        std::uint32_t middle = begin + (end - begin) / 2;
        if (firstKey != lastKey)
        {
            // The first place with the highest bit where the stretch's places part.
            unsigned bit = 31;
            while (!(((firstKey ^ lastKey) >> bit) & 1u))
            {
                --bit;
            }
            const std::uint64_t split = std::uint64_t((lastKey >> bit) << bit) << 32;
            middle = std::uint32_t(
                std::lower_bound(m_entries.begin() + begin, m_entries.begin() + end, split) -
                m_entries.begin());
        }
        const std::uint32_t children = std::uint32_t(m_nodes.size());
        m_nodes[k].children = children;
        m_nodes.push_back({{0, 0}, {0, 0}, 0, 0, k, children + 1});
        m_nodes.push_back({{0, 0}, {0, 0}, 0, 0, k, children});
        m_spans.push_back({begin, middle, 0, 0});
        m_spans.push_back({middle, end, 0, 0});
        m_unsplit.push_back(children + 1);
        m_unsplit.push_back(children);
    }
    // Children come after their parents: the boxes and counts from the leaves up.
    const float floatInfinity = std::numeric_limits<float>::infinity();
    for (size_t k = m_nodes.size(); k-- > 0;)
    {
        Node& node = m_nodes[k];
        Span& span = m_spans[k];
        span.keyBefore = span.begin == 0 ? 0 : keyAt(span.begin - 1);
        span.keyAfter = span.end == count ? 0 : keyAt(span.end);
        if (node.children != 0)
        {
            const Node& a = m_nodes[node.children];
            const Node& b = m_nodes[node.children + 1];
            for (int axis = 0; axis < 2; ++axis)
            {
                node.low[axis] = std::min(a.low[axis], b.low[axis]);
                node.high[axis] = std::max(a.high[axis], b.high[axis]);
            }
            node.blockers = (a.blockers != 0 ? 1 : 0) + (b.blockers != 0 ? 1 : 0);
            continue;
        }
        node.low[0] = node.low[1] = floatInfinity;
        node.high[0] = node.high[1] = -floatInfinity;
        node.blockers = 0;
        for (std::uint32_t i = span.begin; i < span.end; ++i)
        {
            const std::uint32_t c = std::uint32_t(m_entries[i]);
            m_leafOf[c] = std::uint32_t(k);
            m_blocking[c] = !ring.turnsLeft(c);
            if (m_copied)
            {
                m_entryOf[c] = i;
                m_sorting[i] = blockerPosition(ring.projected[c], m_blocking[c]);
            }
            if (m_blocking[c])
            {
                hold(node, ring.projected[c]);
                ++node.blockers;
            }
        }
    }
}

// The corner's leaf's count, and above it as far as a node's box grows or it gains its first
// blocker or loses its last.
void VornAppleseed::MeshAlgo::Detail::EarIndex::setBlocking(const Ring& ring, std::uint32_t corner,
                                                            bool blocking)
{
    if (bool(m_blocking[corner]) == blocking)
    {
        return;
    }
    m_blocking[corner] = blocking;
    if (m_copied)
    {
        m_sorting[m_entryOf[corner]] = blockerPosition(ring.projected[corner], blocking);
    }
    std::uint32_t k = m_leafOf[corner];
    if (!blocking)
    {
        // A node left without blockers takes one from its parent's count of children with some.
        while (--m_nodes[k].blockers == 0 && k != 0)
        {
            k = m_nodes[k].parent;
        }
        return;
    }
    const Point2& p = ring.projected[corner];
    bool first = m_nodes[k].blockers++ == 0;
    bool grown = hold(m_nodes[k], p);
    while ((first || grown) && k != 0)
    {
        k = m_nodes[k].parent;
        Node& node = m_nodes[k];
        first = first && node.blockers++ == 0;
        grown = grown && hold(node, p);
    }
}

void VornAppleseed::MeshAlgo::Detail::EarIndex::cut(const Ring& ring, std::uint32_t corner)
{
    setBlocking(ring, corner, false);
    setBlocking(ring, ring.previous[corner], !ring.turnsLeft(ring.previous[corner]));
    setBlocking(ring, ring.next[corner], !ring.turnsLeft(ring.next[corner]));
}

// The search passes over the nodes without a blocker, or whose blockers' box misses the ear. It
// climbs from the leaf of the ear's corner before: a node on that path holds a corner of the ear,
// which no box test could leave out, so only the other child of each is tested, and searched from
// the top down where it may hold a blocker. The far corner's path is climbed the same way inside
// the child that holds it. The climb stops at the lowest node whose part of the order holds the
// stretch of curve places of the ear's box, and so every corner in the box. Pruning only ever
// leaves out corners that blocksEar() would turn down, and every corner it keeps is put to
// blocksEar(): the search finds what testing every corner of the ring would find.
bool VornAppleseed::MeshAlgo::Detail::EarIndex::blocked(const Ring& ring, const Ear& ear) const
{
    return m_copied ? search<true>(ring, ear) : search<false>(ring, ear);
}

template <bool Copied>
bool VornAppleseed::MeshAlgo::Detail::EarIndex::search(const Ring& ring, const Ear& ear) const
{
    const std::uint32_t lowest = curveKey(ear.low);
    const std::uint32_t highest = curveKey(ear.high);
    const std::uint32_t count = std::uint32_t(m_entries.size());
    const auto holdsStretch = [&](std::uint32_t k)
    {
        const Span& span = m_spans[k];
        return (span.begin == 0 || span.keyBefore < lowest) &&
               (span.end == count || span.keyAfter > highest);
    };
    const Point2& a = ring.projected[ear.corners[0]];
    const Point2& b = ring.projected[ear.corners[1]];
    const Point2& c = ring.projected[ear.corners[2]];
    const EarEdge edges[3] = {{a, b, ear}, {b, c, ear}, {c, a, ear}};
    // The ear's box rounded outwards to floats: what lies outside it lies outside the ear's box,
    // and so outside the ear (see blocksEar()).
    const float boxLow[2] = {floatBelow(ear.low.x), floatBelow(ear.low.y)};
    const float boxHigh[2] = {floatAbove(ear.high.x), floatAbove(ear.high.y)};
    // Whether the blockers of node `k` may be in the ear: it has some, and their box meets the
    // ear's and, cut to the ear's, is not wholly right of any of its edges. The tests are made
    // whole rather than one after the other: their outcomes are too mixed to guess.
    const auto mayHoldBlockers = [&](std::uint32_t k)
    {
        const Node& node = m_nodes[k];
        const unsigned outside = unsigned(node.blockers == 0) | unsigned(node.high[0] < boxLow[0]) |
                                 unsigned(node.low[0] > boxHigh[0]) |
                                 unsigned(node.high[1] < boxLow[1]) |
                                 unsigned(node.low[1] > boxHigh[1]);
        if (outside != 0)
        {
            return false;
        }
        const Point2 low = {std::max(double(node.low[0]), ear.low.x),
                            std::max(double(node.low[1]), ear.low.y)};
        const Point2 high = {std::min(double(node.high[0]), ear.high.x),
                             std::min(double(node.high[1]), ear.high.y)};
        return (unsigned(edges[0].hasRightOf(low, high)) |
                unsigned(edges[1].hasRightOf(low, high)) |
                unsigned(edges[2].hasRightOf(low, high))) == 0;
    };
    // A leaf's blockers other than the ear's own corners go to blocksEar(); from a copy, those in
    // the ear's box, the ear's corners told by their entries.
    std::uint32_t earEntries[3] = {0, 0, 0};
    if constexpr (Copied)
    {
        for (int k = 0; k < 3; ++k)
        {
            earEntries[k] = m_entryOf[ear.corners[k]];
        }
    }
    const auto leafBlocks = [&](std::uint32_t k)
    {
        const Span& span = m_spans[k];
        for (std::uint32_t i = span.begin; i < span.end; ++i)
        {
            if constexpr (Copied)
            {
                FloatPoint o;
                std::memcpy(&o, &m_sorting[i], sizeof o);
                const unsigned candidate =
                    unsigned(o.x >= boxLow[0]) & unsigned(o.x <= boxHigh[0]) &
                    unsigned(o.y >= boxLow[1]) & unsigned(o.y <= boxHigh[1]) &
                    unsigned(i != earEntries[0]) & unsigned(i != earEntries[1]) &
                    unsigned(i != earEntries[2]);
                if (candidate != 0 && blocksEar(ring, ear, std::uint32_t(m_entries[i])))
                {
                    return true;
                }
            }
            else
            {
                const std::uint32_t corner = std::uint32_t(m_entries[i]);
                if (m_blocking[corner] && corner != ear.corners[0] && corner != ear.corners[1] &&
                    corner != ear.corners[2] && blocksEar(ring, ear, corner))
                {
                    return true;
                }
            }
        }
        return false;
    };
    // The nodes still to search below `top`, each found to be worth it: at most one per level
    // besides the one being searched.
    std::uint32_t pending[MaxDepth];
    const auto subtreeBlocks = [&](std::uint32_t top)
    {
        if (!mayHoldBlockers(top))
        {
            return false;
        }
        size_t pendingCount = 0;
        pending[pendingCount++] = top;
        while (pendingCount > 0)
        {
            const std::uint32_t k = pending[--pendingCount];
            const std::uint32_t children = m_nodes[k].children;
            if (children == 0)
            {
                if (leafBlocks(k))
                {
                    return true;
                }
                continue;
            }
            for (std::uint32_t child = children + 2; child-- > children;)
            {
                if (mayHoldBlockers(child))
                {
                    pending[pendingCount++] = child;
                }
            }
        }
        return false;
    };

    std::uint32_t k = m_leafOf[ear.corners[0]];
    if (leafBlocks(k))
    {
        return true;
    }
    // A node holds the far corner where its part of the order holds the first entry of the
    // corner's leaf.
    const std::uint32_t farEntry = m_spans[m_leafOf[ear.corners[2]]].begin;
    bool farFound = m_spans[k].begin <= farEntry && farEntry < m_spans[k].end;
    while (k != 0 && !holdsStretch(k))
    {
        const std::uint32_t other = m_nodes[k].sibling;
        const Span& span = m_spans[other];
        if (!farFound && span.begin <= farEntry && farEntry < span.end)
        {
            farFound = true;
            if (mayHoldBlockers(other))
            {
                std::uint32_t j = m_leafOf[ear.corners[2]];
                if (leafBlocks(j))
                {
                    return true;
                }
                for (; j != other; j = m_nodes[j].parent)
                {
                    if (subtreeBlocks(m_nodes[j].sibling))
                    {
                        return true;
                    }
                }
            }
        }
        else if (subtreeBlocks(other))
        {
            return true;
        }
        k = m_nodes[k].parent;
    }
    return false;
}
