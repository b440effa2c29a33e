# Debian packages built by CPack (DEB): the desktop application (verbeta) and the transcription service run
# by systemd (verbeta-servico). scripts/empacotar writes them to build/pacotes/; the test pacote.deb checks them.
set(VERBETA_MANTENEDOR "Equipe do Verbeta <equipe@verbeta.com.br>" CACHE STRING "Maintainer named in the Debian packages")

# HTTPS end to end: the released build against the service behind Debian's nginx, in namespaces of its own.
if(TARGET verbeta AND TARGET servico-referencia)
  add_test(NAME servico.https
    COMMAND ${CMAKE_SOURCE_DIR}/testes/https/ponta_a_ponta.sh ${CMAKE_BINARY_DIR} ${VERBETA_SERVIDOR_PRODUCAO})
  set_tests_properties(servico.https PROPERTIES LABELS servico TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()

find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip)
if(NOT RSVG_CONVERT OR NOT GZIP OR NOT TARGET verbeta-janela OR NOT TARGET servico-referencia)
  message(STATUS "Pacotes Debian não configurados: faltam rsvg-convert, gzip, a janela ou o serviço")
  return()
endif()

set(PACOTE_FONTE ${CMAKE_SOURCE_DIR}/pacote)
set(PACOTE_GERADO ${CMAKE_BINARY_DIR}/pacote)
set(PACOTE_ARQUIVOS)

# Icons: the scalable SVG and PNGs at the usual sizes, rendered at build time.
install(FILES ${PACOTE_FONTE}/verbeta.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT aplicativo)
foreach(lado 16 24 32 48 64 128 256 512)
  set(png ${PACOTE_GERADO}/icones/${lado}x${lado}/verbeta.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACOTE_GERADO}/icones/${lado}x${lado}
    COMMAND ${RSVG_CONVERT} -w ${lado} -h ${lado} -o ${png} ${PACOTE_FONTE}/verbeta.svg
    DEPENDS ${PACOTE_FONTE}/verbeta.svg
    VERBATIM)
  list(APPEND PACOTE_ARQUIVOS ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${lado}x${lado}/apps COMPONENT aplicativo)
endforeach()

# Manual pages and changelogs: version and maintainer filled in, then compressed reproducibly (gzip -n).
function(pacote_comprimido fonte destino nome componente)
  configure_file(${PACOTE_FONTE}/${fonte} ${PACOTE_GERADO}/configurado/${componente}/${nome} @ONLY)
  set(gz ${PACOTE_GERADO}/gz/${componente}/${nome}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${PACOTE_GERADO}/configurado/${componente}/${nome} ${PACOTE_GERADO}/gz/${componente}/${nome}
    COMMAND ${GZIP} -9nf ${PACOTE_GERADO}/gz/${componente}/${nome}
    DEPENDS ${PACOTE_GERADO}/configurado/${componente}/${nome}
    VERBATIM)
  set(PACOTE_ARQUIVOS ${PACOTE_ARQUIVOS} ${gz} PARENT_SCOPE)
  install(FILES ${gz} DESTINATION ${destino} COMPONENT ${componente})
endfunction()
pacote_comprimido(verbeta.1 share/man/man1 verbeta.1 aplicativo)
pacote_comprimido(servico/verbeta-servico.8 share/man/man8 verbeta-servico.8 servico)
pacote_comprimido(changelog share/doc/verbeta changelog aplicativo)
pacote_comprimido(changelog share/doc/verbeta-servico changelog servico)
add_custom_target(pacote_arquivos ALL DEPENDS ${PACOTE_ARQUIVOS})

# verbeta: the executable finds its window module beside its real path (/proc/self/exe), so both live in
# /usr/libexec/verbeta (a private module: under /usr/lib CPack would add pointless ldconfig calls) and
# /usr/bin/verbeta is a link to the executable.
install(TARGETS verbeta RUNTIME DESTINATION libexec/verbeta COMPONENT aplicativo)
install(TARGETS verbeta-janela LIBRARY DESTINATION libexec/verbeta COMPONENT aplicativo)
# The launcher beside each executable makes the tools they start (ffmpeg, ffprobe) end with them.
install(TARGETS verbeta-filho RUNTIME DESTINATION libexec/verbeta COMPONENT aplicativo)
file(MAKE_DIRECTORY ${PACOTE_GERADO}/ligacoes)
file(CREATE_LINK ../libexec/verbeta/verbeta ${PACOTE_GERADO}/ligacoes/verbeta SYMBOLIC)
install(FILES ${PACOTE_GERADO}/ligacoes/verbeta DESTINATION bin COMPONENT aplicativo)
install(FILES ${PACOTE_FONTE}/br.com.verbeta.Verbeta.desktop DESTINATION share/applications COMPONENT aplicativo)
configure_file(${PACOTE_FONTE}/br.com.verbeta.Verbeta.metainfo.xml ${PACOTE_GERADO}/configurado/br.com.verbeta.Verbeta.metainfo.xml @ONLY)
install(FILES ${PACOTE_GERADO}/configurado/br.com.verbeta.Verbeta.metainfo.xml DESTINATION share/metainfo COMPONENT aplicativo)
install(FILES ${PACOTE_FONTE}/verbeta-mime.xml DESTINATION share/mime/packages RENAME verbeta.xml COMPONENT aplicativo)
configure_file(${PACOTE_FONTE}/copyright ${PACOTE_GERADO}/configurado/copyright @ONLY)
install(FILES ${PACOTE_GERADO}/configurado/copyright DESTINATION share/doc/verbeta COMPONENT aplicativo)

# verbeta-servico: the service under systemd, its settings template (the installation writes
# /etc/verbeta/servico.env from it) and the example nginx site.
install(TARGETS servico-referencia RUNTIME DESTINATION libexec/verbeta-servico COMPONENT servico)
install(TARGETS verbeta-filho RUNTIME DESTINATION libexec/verbeta-servico COMPONENT servico)
file(CREATE_LINK ../libexec/verbeta-servico/servico-referencia ${PACOTE_GERADO}/ligacoes/verbeta-servico SYMBOLIC)
install(FILES ${PACOTE_GERADO}/ligacoes/verbeta-servico DESTINATION sbin COMPONENT servico)
install(FILES ${PACOTE_FONTE}/servico/verbeta-servico.service DESTINATION /lib/systemd/system COMPONENT servico)
install(FILES ${PACOTE_FONTE}/servico/servico.env DESTINATION share/verbeta-servico COMPONENT servico)
install(FILES ${PACOTE_FONTE}/servico/nginx-verbeta-servico.conf DESTINATION share/doc/verbeta-servico/examples
        COMPONENT servico)
install(FILES ${PACOTE_GERADO}/configurado/copyright DESTINATION share/doc/verbeta-servico COMPONENT servico)

# verbeta asks for the service address with debconf and its postinst writes /etc/verbeta/cliente.conf (not a
# conffile: the maintainer scripts keep a hand-changed value, as debconf-managed files must). The built-in
# address is the question's default.
set(PACOTE_CLIENTE_CONTROLE)
foreach(arquivo templates config postinst postrm)
  configure_file(${PACOTE_FONTE}/cliente/${arquivo} ${PACOTE_GERADO}/cliente/${arquivo} @ONLY)
  list(APPEND PACOTE_CLIENTE_CONTROLE ${PACOTE_GERADO}/cliente/${arquivo})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verbeta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Equipe do Verbeta")
set(CPACK_PACKAGE_CONTACT ${VERBETA_MANTENEDOR})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pacotes)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_COMPONENTS_ALL aplicativo servico)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VERBETA_MANTENEDOR})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_APLICATIVO_PACKAGE_NAME verbeta)
set(CPACK_DEBIAN_APLICATIVO_PACKAGE_SECTION sound)
# Run time: the media tools, GStreamer's decoders for the recordings the player opens, pt-BR spell checking.
set(CPACK_DEBIAN_APLICATIVO_PACKAGE_DEPENDS
    "ffmpeg, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, debconf (>= 0.5) | debconf-2.0")
set(CPACK_DEBIAN_APLICATIVO_PACKAGE_CONTROL_EXTRA ${PACOTE_CLIENTE_CONTROLE})
set(CPACK_DEBIAN_APLICATIVO_PACKAGE_RECOMMENDS "hunspell-pt-br")
set(CPACK_COMPONENT_APLICATIVO_DESCRIPTION "transforma gravações em transcrições revisadas
O Verbeta transforma gravações de audiências e de entrevistas de pesquisa em
transcrições revisadas em português do Brasil. Cada gravação é preparada com o
ffmpeg, enviada por HTTPS ao serviço de transcrição da organização e guardada
como um documento .vbt; no editor, o texto acompanha o áudio, as correções são
salvas sozinhas e o termo é exportado em DOCX, SRT ou texto simples. O endereço
do serviço é perguntado na instalação e vale para todos os usuários.")

set(CPACK_DEBIAN_SERVICO_PACKAGE_NAME verbeta-servico)
set(CPACK_DEBIAN_SERVICO_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICO_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVICO_PACKAGE_SUGGESTS "nginx")
set(CPACK_DEBIAN_SERVICO_PACKAGE_CONTROL_EXTRA
    ${PACOTE_FONTE}/servico/postinst ${PACOTE_FONTE}/servico/prerm ${PACOTE_FONTE}/servico/postrm)
set(CPACK_COMPONENT_SERVICO_DESCRIPTION "serviço de transcrição do Verbeta
Recebe os áudios enviados pelo aplicativo Verbeta, em partes retomáveis ou num
só pedido, transcreve-os e devolve as falas. Roda como serviço do systemd com
um usuário de sistema próprio, ouvindo só em 127.0.0.1; o pacote traz um site
de exemplo do nginx que termina o HTTPS na frente dele.")

include(CPack)

# The packages from this build: CPack, lintian, and the installed executable run from a throwaway root. They stay
# in build/teste-pacotes/ for the installation test, which installs them in namespaces of its own.
add_test(NAME pacote.deb COMMAND ${CMAKE_SOURCE_DIR}/pacote/conferir_pacotes.sh ${CMAKE_BINARY_DIR})
set_tests_properties(pacote.deb PROPERTIES LABELS pacote TIMEOUT 900 FIXTURES_SETUP pacotes)
add_test(NAME pacote.instalacao COMMAND ${CMAKE_SOURCE_DIR}/pacote/conferir_instalacao.sh ${CMAKE_BINARY_DIR}
                                        ${VERBETA_SERVIDOR_PRODUCAO})
set_tests_properties(pacote.instalacao PROPERTIES LABELS pacote TIMEOUT 600 SKIP_RETURN_CODE 77
                                                  FIXTURES_REQUIRED pacotes)
