// Tests of EntityAlgo.
