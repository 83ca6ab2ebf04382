// Tests of MotionAlgo.
