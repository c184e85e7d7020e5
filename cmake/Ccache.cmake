# Reuse earlier compilations of JUCE and our own sources whenever ccache is installed.
find_program (VEK_CCACHE ccache)
if (VEK_CCACHE)
    set (CMAKE_C_COMPILER_LAUNCHER ${VEK_CCACHE})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${VEK_CCACHE})
endif ()
