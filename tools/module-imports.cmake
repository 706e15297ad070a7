# SPDX-License-Identifier: MIT
# cmake -DNM=nm -DOUT=FILE -DMODULES="a.so;b.so" -P module-imports.cmake
# Writes a linker dynamic list of every symbol the modules leave undefined: what the executable
# must export for them to open (it exports nothing else).
set(symbols "")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${module} OUTPUT_VARIABLE out
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot list the undefined symbols of ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ @]+" name "${line}")
    if(name)
      list(APPEND symbols "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
set(text "{\n")
foreach(name IN LISTS symbols)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
