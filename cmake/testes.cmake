# verbeta_testes(AREA PASTA...): one GoogleTest executable per area from every *_test.cpp in the folders,
# each test case registered with CTest under the area's label.
function(verbeta_testes area)
  set(fontes)
  foreach(pasta ${ARGN})
    file(GLOB_RECURSE achados CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pasta}/*_test.cpp)
    list(APPEND fontes ${achados})
  endforeach()
  if(NOT fontes)
    return()
  endif()
  add_executable(testes_${area} ${fontes})
  target_link_libraries(testes_${area} PRIVATE suporte_testes nucleo GTest::gtest_main GTest::gmock)
  if(TARGET PkgConfig::HTTPLIB)
    target_link_libraries(testes_${area} PRIVATE PkgConfig::HTTPLIB)
  endif()
  gtest_discover_tests(testes_${area}
    TEST_PREFIX "${area}."
    PROPERTIES LABELS ${area}
    DISCOVERY_TIMEOUT 60)
endfunction()
