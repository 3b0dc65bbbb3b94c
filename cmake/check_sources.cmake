# vq_check_listed(FOLDERS <folders...> [PATTERN <glob>] LISTED <files...>):
# stops the configuration when a file below one of the folders (relative to
# the current source folder) that matches the pattern (default *.cpp) is in
# none of the build's lists, so that a new source file or test cannot be left
# out of the build unnoticed.
function(vq_check_listed)
    cmake_parse_arguments(ARG "" "PATTERN" "FOLDERS;LISTED" ${ARGN})
    if(NOT ARG_PATTERN)
        set(ARG_PATTERN *.cpp)
    endif()
    set(missing "")
    foreach(folder ${ARG_FOLDERS})
        file(GLOB_RECURSE found RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
             ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${ARG_PATTERN})
        foreach(f ${found})
            if(NOT f IN_LIST ARG_LISTED)
                list(APPEND missing ${f})
            endif()
        endforeach()
    endforeach()
    if(missing)
        message(FATAL_ERROR "Source files missing from the lists in ${CMAKE_CURRENT_LIST_FILE}: ${missing}")
    endif()
endfunction()
