// Tests of TransformAlgo.
