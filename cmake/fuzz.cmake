# Fuzzing and the sanitizer build: one libFuzzer executable per *_fuzz.cpp, and CTest tests that run them.
#
# Convention: a file X_fuzz.cpp anywhere under nucleo/, app/ or servico-referencia/ defines
# LLVMFuzzerTestOneInput; its seed corpus is testes/fuzz/X/ (and testes/fuzz/X.dict, when present, its
# dictionary); its test is fuzz.X under the label fuzz.
#
# Two trees use this file. The sanitizer tree (build/sanitizadores, configured by scripts/sanitizadores with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer) builds the fuzzers fuzz_X and the GoogleTest suites
# of the areas below. The normal tree (build/) registers the tests that run them, so that `ctest -L fuzz` and
# `ctest -L sanitizadores` work from build/; their fixture builds the sanitizer tree first (a no-op when
# scripts/testar already did).
option(VERBETA_SANITIZADORES "Sanitizer tree: builds the libFuzzer targets (clang only)" OFF)

set(VERBETA_AREAS_SANITIZADORES base json documento api servico)
set(VERBETA_DIR_SANITIZADORES ${CMAKE_BINARY_DIR}/sanitizadores CACHE PATH "Sanitizer build tree")

file(GLOB_RECURSE FUZZ_FONTES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/nucleo/*_fuzz.cpp ${CMAKE_SOURCE_DIR}/app/*_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/servico-referencia/*_fuzz.cpp)

set(FUZZ_NOMES)
foreach(fonte ${FUZZ_FONTES})
  get_filename_component(nome ${fonte} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" nome ${nome})
  if(nome IN_LIST FUZZ_NOMES)
    message(FATAL_ERROR "Two fuzz targets are named ${nome}: each X_fuzz.cpp needs its own X")
  endif()
  list(APPEND FUZZ_NOMES ${nome})
  set(FUZZ_FONTE_${nome} ${fonte})
endforeach()

if(VERBETA_SANITIZADORES)
  # The libraries are already instrumented for coverage (fuzzer-no-link, scripts/sanitizadores); each fuzzer
  # links the library of its folder.
  set(alvos_sanitizadores)
  foreach(nome ${FUZZ_NOMES})
    set(fonte ${FUZZ_FONTE_${nome}})
    add_executable(fuzz_${nome} ${fonte})
    target_compile_options(fuzz_${nome} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${nome} PRIVATE -fsanitize=fuzzer)
    if(fonte MATCHES "/servico-referencia/")
      target_link_libraries(fuzz_${nome} PRIVATE servico_referencia)
    elseif(fonte MATCHES "/app/")
      target_link_libraries(fuzz_${nome} PRIVATE app)
    endif()
    target_link_libraries(fuzz_${nome} PRIVATE nucleo)
    list(APPEND alvos_sanitizadores fuzz_${nome})
  endforeach()
  foreach(area ${VERBETA_AREAS_SANITIZADORES})
    if(TARGET testes_${area})
      list(APPEND alvos_sanitizadores testes_${area})
    endif()
  endforeach()
  # The reference service's own tests belong to the api area.
  if("api" IN_LIST VERBETA_AREAS_SANITIZADORES AND TARGET testes_servico_referencia)
    list(APPEND alvos_sanitizadores testes_servico_referencia)
  endif()
  add_custom_target(sanitizadores DEPENDS ${alvos_sanitizadores})
  # The list of skipped checks (scripts/sanitizadores) is read by the compiler: a change rebuilds every object.
  set(lista_ignorar ${CMAKE_SOURCE_DIR}/cmake/sanitizadores-ignorar.txt)
  foreach(alvo nucleo app servico_referencia suporte_testes ${alvos_sanitizadores})
    if(TARGET ${alvo})
      get_target_property(fontes ${alvo} SOURCES)
      set_source_files_properties(${fontes} TARGET_DIRECTORY ${alvo} PROPERTIES OBJECT_DEPENDS ${lista_ignorar})
    endif()
  endforeach()
  return()
endif()

# Normal tree: the tests that build and run the sanitizer tree.
add_test(NAME sanitizadores.compilar COMMAND ${CMAKE_SOURCE_DIR}/scripts/sanitizadores ${VERBETA_DIR_SANITIZADORES})
set_tests_properties(sanitizadores.compilar PROPERTIES
  LABELS "sanitizadores;fuzz" FIXTURES_SETUP sanitizadores TIMEOUT 1800 RUN_SERIAL TRUE)

set(VERBETA_FUZZ_SEGUNDOS 30 CACHE STRING "How long each fuzz target runs in the fuzz tests, in seconds")
foreach(nome ${FUZZ_NOMES})
  add_test(NAME fuzz.${nome}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz ${nome} ${VERBETA_FUZZ_SEGUNDOS} ${VERBETA_DIR_SANITIZADORES}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  math(EXPR limite "${VERBETA_FUZZ_SEGUNDOS} + 180")
  set_tests_properties(fuzz.${nome} PROPERTIES LABELS fuzz FIXTURES_REQUIRED sanitizadores TIMEOUT ${limite})
endforeach()

# The GoogleTest suites once under the sanitizers, one test per executable; a report stops the executable.
set(simbolizador /usr/lib/llvm-16/bin/llvm-symbolizer)
set(ambiente_sanitizadores
  "ASAN_SYMBOLIZER_PATH=${simbolizador}" "UBSAN_SYMBOLIZER_PATH=${simbolizador}"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(executaveis_sanitizadores)
foreach(area ${VERBETA_AREAS_SANITIZADORES})
  list(APPEND executaveis_sanitizadores "${area}:testes_${area}")
endforeach()
list(APPEND executaveis_sanitizadores "api.referencia:servico-referencia.d/testes_servico_referencia")
foreach(par ${executaveis_sanitizadores})
  string(REPLACE ":" ";" partes "${par}")
  list(GET partes 0 nome)
  list(GET partes 1 executavel)
  # Through cmake -E env: the executable exists only once the fixture has built it.
  add_test(NAME sanitizadores.${nome}
    COMMAND ${CMAKE_COMMAND} -E env ${ambiente_sanitizadores} ${VERBETA_DIR_SANITIZADORES}/${executavel} --gtest_brief=1
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(sanitizadores.${nome} PROPERTIES
    LABELS sanitizadores FIXTURES_REQUIRED sanitizadores TIMEOUT 900)
endforeach()
