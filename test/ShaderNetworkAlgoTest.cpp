// Tests of ShaderNetworkAlgo.
