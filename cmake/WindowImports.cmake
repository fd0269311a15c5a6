# Writes the linker's dynamic list of every symbol the window module leaves undefined, so the
# executable exports exactly what the module binds to and keeps the rest of its symbols private.
# Run as: cmake -DNM=nm -DMODULE=rollpaint-window.so -DOUTPUT=window-imports.list -P WindowImports.cmake
execute_process(COMMAND "${NM}" -D --undefined-only --format=posix "${MODULE}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not list the symbols ${MODULE} imports")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(text "{\n")
foreach(line IN LISTS lines)
    # "name[@version] U": the version tag belongs to the library that defines the symbol.
    if(line MATCHES "^([^ @]+)")
        string(APPEND text "  \"${CMAKE_MATCH_1}\";\n")
    endif()
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so an unchanged module does not relink the executable.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
