# Run by CTest: each program's --version names the project's version.
# cmake -DVERSION=X.Y -DEMULATOR=... -DPROGRAMS=name=path,name=path -P versions.cmake
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  string(REGEX REPLACE "=.*" "" name "${program}")
  string(REGEX REPLACE "^[^=]*=" "" path "${program}")
  execute_process(COMMAND ${EMULATOR} "${path}" --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # The Windows build writes CR LF line ends.
  string(REPLACE "\r\n" "\n" out "${out}")
  set(expected "${name} (KARVO) ${VERSION}\n")
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${name} --version: exit ${status}, \"${out}\" (not \"${expected}\") ${err}")
  endif()
  message(STATUS "${name} --version: ${out}")
endforeach()
