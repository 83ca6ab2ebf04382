// Tests of ColorAlgo.
