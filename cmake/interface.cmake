# The web interface's tests (Vitest), registered with CTest by area: frame, editor and export.
find_program(NPX npx)
if(NOT NPX)
  message(WARNING "npx não encontrado: os testes da interface não serão registrados")
  return()
endif()
set(INTERFACE_DIR ${CMAKE_SOURCE_DIR}/interface)
foreach(par "interface:src/frame src/comum" "editor:src/editor" "exportacao:src/export")
  string(REPLACE ":" ";" partes "${par}")
  list(GET partes 0 area)
  list(GET partes 1 pastas)
  separate_arguments(pastas)
  set(existentes)
  foreach(p ${pastas})
    if(EXISTS ${INTERFACE_DIR}/${p})
      list(APPEND existentes ${p})
    endif()
  endforeach()
  if(existentes)
    add_test(NAME ${area}.vitest
      COMMAND ${NPX} vitest run --passWithNoTests ${existentes}
      WORKING_DIRECTORY ${INTERFACE_DIR})
    set_tests_properties(${area}.vitest PROPERTIES LABELS ${area} TIMEOUT 600)
  endif()
endforeach()
add_test(NAME interface.tipos COMMAND ${NPX} tsc --noEmit WORKING_DIRECTORY ${INTERFACE_DIR})
set_tests_properties(interface.tipos PROPERTIES LABELS interface TIMEOUT 600)

# A DOCX export opened by LibreOffice: converted to PDF, with page images kept for a person to look at.
add_test(NAME exportacao.libreoffice
  COMMAND ${CMAKE_SOURCE_DIR}/testes/exportacao/conferir_libreoffice.sh ${CMAKE_BINARY_DIR}/exportacao-libreoffice)
set_tests_properties(exportacao.libreoffice PROPERTIES LABELS exportacao TIMEOUT 600)

# End to end: Chromium drives verbeta-dev in browser mode against the reference service (skipped without Chromium).
# Alone on the machine: it already uses both cores, and sharing them would only make its waits longer.
add_test(NAME e2e.chromium COMMAND ${CMAKE_SOURCE_DIR}/testes/e2e/rodar.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.chromium PROPERTIES LABELS e2e TIMEOUT 420 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
add_test(NAME e2e.tipos COMMAND ${NPX} tsc -p ../testes/e2e/tsconfig.json WORKING_DIRECTORY ${INTERFACE_DIR})
set_tests_properties(e2e.tipos PROPERTIES LABELS e2e TIMEOUT 600)
