// Tests of TextureAlgo.
