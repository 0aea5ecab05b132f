# The layer order: the folders of src/ and the folders each may use. The build links each
# layer's library to exactly these, and check_layers.cmake holds every #include to them.
set(VANTREL_LAYERS common net protocol servers ui controls forms)
set(VANTREL_USES_common)
set(VANTREL_USES_net common)
set(VANTREL_USES_protocol common net)
set(VANTREL_USES_servers common net protocol)
set(VANTREL_USES_ui common)
set(VANTREL_USES_controls common ui)
set(VANTREL_USES_forms common net protocol servers ui controls)
# The Win32 backend and the DLL sit on top of everything.
set(VANTREL_USES_win32 ${VANTREL_LAYERS})
