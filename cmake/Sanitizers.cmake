# VEK_SANITIZE=address|undefined|thread instruments every target of the build.
if (VEK_SANITIZE)
    if (NOT VEK_SANITIZE MATCHES "^(address|undefined|thread)$")
        message (FATAL_ERROR "VEK_SANITIZE must be address, undefined or thread")
    endif ()
    add_compile_options (-fsanitize=${VEK_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options (-fsanitize=${VEK_SANITIZE})
    if (VEK_SANITIZE STREQUAL "undefined")
        add_compile_options (-fno-sanitize-recover=undefined)
        # The first error already ends the test; the stack says where it came from. Tests pass
        # this on to the vek-host processes they start.
        set (VEK_SANITIZER_TEST_PROPERTIES ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    elseif (VEK_SANITIZE STREQUAL "address")
        # Leaks of the LV2 host library bundled in JUCE are not ours to fix; the file says which.
        set (VEK_SANITIZER_TEST_PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
    endif ()
endif ()
