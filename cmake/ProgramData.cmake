# add_program_data(<program> <resources folder> <program folder> [COMMANDS <command lines...>])
# Copies every file of the resources folder into the program folder when it changes (the glob
# is checked again at every build), as the target <program>Data that <program> depends on.
# COMMANDS are run after the copies (each a list of arguments, separated by COMMAND).
function(add_program_data program resources folder)
    cmake_parse_arguments(ARG "" "" "COMMANDS" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${resources} ${resources}/*)
    set(copies)
    foreach(resource IN LISTS files)
        add_custom_command(OUTPUT ${folder}/${resource}
            COMMAND ${CMAKE_COMMAND} -E copy ${resources}/${resource} ${folder}/${resource}
            DEPENDS ${resources}/${resource}
            COMMENT "Copying ${program}/${resource}"
            VERBATIM)
        list(APPEND copies ${folder}/${resource})
    endforeach()
    add_custom_target(${program}Data ALL DEPENDS ${copies} ${ARG_COMMANDS})
    add_dependencies(${program} ${program}Data)
endfunction()
