// The Qt tests' precompiled header's own unit (cmake/QmvPch.cmake).
