// Benchmarks of the mesh conversion.
