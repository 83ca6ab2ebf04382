// Tests of ObjectAlgo.
