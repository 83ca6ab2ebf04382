// Tests of ParameterAlgo.
