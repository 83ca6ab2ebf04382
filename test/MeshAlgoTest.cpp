// Tests of MeshAlgo.
