# Configures the tree that breaks the build's checks, once for each check, and checks that each
# configuration fails naming every fault, and nothing that is allowed.
function(configure_broken check out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${LAYERS_DIR} -B ${WORK_DIR}/${check} -DKV_CMAKE_DIR=${KV_CMAKE_DIR}
                -DKV_CHECK=${check}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
    if(result EQUAL 0)
        message(FATAL_ERROR "The ${check} check accepted the broken tree:\n${output}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

configure_broken(layers output)
foreach(expected
        "src/low/Low.h includes high/High.h: the include runs up from low \\(layer 1\\) to high \\(layer 2\\)"
        "src/side/Side.h includes ../high/High.h: the include runs beside: side and high stand side by side in layer 2"
        "src/low/LowAngle.h includes <high/Other.h>: the include runs up from low \\(layer 1\\) to high \\(layer 2\\)"
        "kv_low links kv_high: the link runs up from low \\(layer 1\\) to high \\(layer 2\\)"
        "src/low/LowForm.ui includes high/forMain.h: the include runs up from low \\(layer 1\\) to high \\(layer 2\\)"
        "src/low/LowForm.ui includes <high/Other.h>: the include runs up from low \\(layer 1\\) to high \\(layer 2\\)")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "Not reported: ${expected}\nThe configuration said:\n${output}")
    endif()
endforeach()
foreach(allowed "Side.h includes low/Low.h" "High.h includes" "LowAngle.h includes <low/Low.h>"
        "includes <string>" "includes <vector>" "kv_side" "kv_high links"
        "LowForm.ui includes low/Low.h" "QLabel")
    if(output MATCHES "${allowed}")
        message(FATAL_ERROR "Refused though allowed: ${allowed}\nThe configuration said:\n${output}")
    endif()
endforeach()

configure_broken(folders output)
foreach(expected "kv_side searches for includes in '${LAYERS_DIR}'" "kv_side searches for includes in '/'")
    string(REGEX REPLACE "([.+*?()^$])" "\\\\\\1" expected "${expected}")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "Not reported: ${expected}\nThe configuration said:\n${output}")
    endif()
endforeach()

configure_broken(rows output)
foreach(expected
        "src/high/forHigh.cpp:3 writes a row past the save of a row: row.addNew\\(\\)"
        "src/high/forHigh.cpp:4 writes a row"
        "src/high/forHigh.cpp:5 writes a row"
        "src/high/forHigh.cpp:6 writes a row"
        "src/high/forHigh.cpp:7 writes a row"
        "src/high/forHigh.cpp:8 writes a row"
        "src/high/forHigh.cpp:9 writes a row"
        "src/high/forHigh.cpp:10 writes a row")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "Not reported: ${expected}\nThe configuration said:\n${output}")
    endif()
endforeach()
foreach(allowed "forHigh.cpp:[12] " "forHigh.cpp:1[1-4] " "Allowed.cpp" "LowData.cpp" "Side.h")
    if(output MATCHES "${allowed}")
        message(FATAL_ERROR "Refused though allowed: ${allowed}\nThe configuration said:\n${output}")
    endif()
endforeach()

configure_broken(units output)
foreach(expected "units/Low.h includes Top.h: the include runs up from Low to Top"
        "units/Stray: the unit has no place in the order")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "Not reported: ${expected}\nThe configuration said:\n${output}")
    endif()
endforeach()
foreach(allowed "Top.h includes" "Top.cpp includes" "Low.cpp includes" "units/Low:" "units/Top:")
    if(output MATCHES "${allowed}")
        message(FATAL_ERROR "Refused though allowed: ${allowed}\nThe configuration said:\n${output}")
    endif()
endforeach()
