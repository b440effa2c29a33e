# Pinned ffmpeg tool archive: address, SHA-256 and size as build settings, written into a generated header.
# All empty by default: such a build uses the distribution's ffmpeg and ffprobe found on PATH.
set(VERBETA_FERRAMENTAS_ENDERECO "" CACHE STRING "HTTPS address of the pinned ffmpeg archive (ZIP)")
set(VERBETA_FERRAMENTAS_SHA256 "" CACHE STRING "SHA-256 of the pinned archive, 64 lowercase hex digits")
set(VERBETA_FERRAMENTAS_TAMANHO "0" CACHE STRING "Size of the pinned archive in bytes")

if(VERBETA_FERRAMENTAS_ENDERECO OR VERBETA_FERRAMENTAS_SHA256 OR NOT VERBETA_FERRAMENTAS_TAMANHO STREQUAL "0")
  if(NOT VERBETA_FERRAMENTAS_ENDERECO MATCHES "^https://[^\"\\\\ ]+$")
    message(FATAL_ERROR "VERBETA_FERRAMENTAS_ENDERECO must be an https:// address")
  endif()
  if(NOT VERBETA_FERRAMENTAS_SHA256 MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "VERBETA_FERRAMENTAS_SHA256 must be 64 lowercase hexadecimal digits")
  endif()
  string(LENGTH "${VERBETA_FERRAMENTAS_SHA256}" _tamanho_sha)
  if(NOT _tamanho_sha EQUAL 64)
    message(FATAL_ERROR "VERBETA_FERRAMENTAS_SHA256 must be 64 lowercase hexadecimal digits")
  endif()
  if(NOT VERBETA_FERRAMENTAS_TAMANHO MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "VERBETA_FERRAMENTAS_TAMANHO must be the archive size in bytes")
  endif()
endif()

configure_file(${CMAKE_SOURCE_DIR}/nucleo/midia/pacote_fixado.h.in
               ${CMAKE_BINARY_DIR}/gerado/nucleo/midia/pacote_fixado.h @ONLY)
target_include_directories(nucleo PUBLIC ${CMAKE_BINARY_DIR}/gerado)
