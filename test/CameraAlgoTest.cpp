// Tests of CameraAlgo.
