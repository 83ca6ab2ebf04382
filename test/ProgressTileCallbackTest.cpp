// Tests of ProgressTileCallback.
