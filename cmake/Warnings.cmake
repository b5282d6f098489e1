# Warnings for our own targets (the JUCE modules keep the framework's own settings).
set(WBM_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wfloat-conversion)
if(WBM_WARNINGS_AS_ERRORS)
    list(APPEND WBM_WARNING_FLAGS -Werror)
endif()

function(wbm_enable_warnings target)
    target_compile_options(${target} PRIVATE ${WBM_WARNING_FLAGS})
endfunction()

# For our own files inside a target that also compiles framework sources.
function(wbm_enable_warnings_for_sources target)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${WBM_WARNING_FLAGS}")
endfunction()
