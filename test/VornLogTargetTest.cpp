// Tests of VornLogTarget.
