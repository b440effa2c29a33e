// Pacotes de ferramentas em ZIP montados com a libzip e um servidor HTTP local que os entrega, para testes.
//
// Só para testes (só cabeçalho; o executável precisa da cpp-httplib, que os testes do núcleo já ligam).
// PacoteComEmbrulhos() monta um pacote cujos programas em "ffmpeg-teste/bin/" são scripts que chamam o
// ffmpeg e o ffprobe do sistema: instalado por BaixarFerramentas, o pipeline roda de verdade através dele.
//
//   teste::ServidorPacotes servidor;
//   auto pacote = servidor.Servir("/pacote.zip", teste::PacoteComEmbrulhos());
//   auto ferramentas = BaixarFerramentas(pacote, ctx, pastaDados, {});
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/base/sha256.h"
#include "nucleo/midia/ferramentas.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::teste {

struct EntradaZip {
  std::string nome;
  std::string conteudo;
  bool comprimir = true;  // DEFLATE; sem, a entrada é guardada como está
};

// Os bytes de um ZIP com as entradas, nessa ordem.
inline std::string MontarZip(const std::vector<EntradaZip>& entradas) {
  PastaTemporaria pasta;
  const auto caminho = pasta / "pacote.zip";
  int erro = 0;
  zip_t* zip = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!zip) {
    ADD_FAILURE() << "zip_open: " << erro;
    return "";
  }
  for (const auto& e : entradas) {
    zip_source_t* fonte = zip_source_buffer(zip, e.conteudo.data(), e.conteudo.size(), 0);
    zip_int64_t indice = zip_file_add(zip, e.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8);
    if (indice < 0) {
      zip_source_free(fonte);
      ADD_FAILURE() << "zip_file_add " << e.nome << ": " << zip_strerror(zip);
      continue;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), e.comprimir ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) {
    ADD_FAILURE() << "zip_close: " << zip_strerror(zip);
    zip_discard(zip);
  }
  return LerArquivo(caminho);
}

// Bytes que não se comprimem, sempre os mesmos.
inline std::string BytesAleatorios(std::size_t tamanho) {
  std::mt19937 gerador(42);
  std::string bytes(tamanho, '\0');
  for (auto& b : bytes) b = static_cast<char>(gerador() & 0xff);
  return bytes;
}

// Um programa em shell que repassa os argumentos ao programa do sistema.
inline std::string Embrulho(const std::filesystem::path& programa) {
  return "#!/bin/sh\nexec '" + programa.string() + "' \"$@\"\n";
}

// As entradas de um pacote completo: programas (embrulhos do sistema), bibliotecas, licença, e entradas
// que não são levadas (outro programa, documentação, um programa fora de "/bin/").
inline std::vector<EntradaZip> EntradasPacote() {
  auto sistema = FerramentasDoSistema(Contexto::Raiz());
  EXPECT_TRUE(sistema.has_value()) << "o teste precisa do ffmpeg e do ffprobe do sistema";
  const Ferramentas f = sistema.value_or(Ferramentas{"/usr/bin/ffmpeg", "/usr/bin/ffprobe"});
  return {
      {"ffmpeg-teste/", ""},
      {"ffmpeg-teste/LICENSE.txt", "GNU LESSER GENERAL PUBLIC LICENSE\n"},
      {"ffmpeg-teste/bin/ffmpeg", Embrulho(f.Ffmpeg)},
      {"ffmpeg-teste/bin/ffprobe", Embrulho(f.Ffprobe)},
      {"ffmpeg-teste/bin/ffplay", "#!/bin/sh\nexit 1\n"},
      {"ffmpeg-teste/bin/libavcodec.so.59", std::string(100000, 'c')},
      {"ffmpeg-teste/bin/libavutil.so", std::string(5000, 'u')},
      {"ffmpeg-teste/bin/libavformat.so.59", BytesAleatorios(1 << 20), false},
      {"ffmpeg-teste/doc/ffmpeg.html", "<html></html>"},
      {"ffmpeg-teste/ffmpeg", "fora de bin"},
  };
}

inline std::string PacoteComEmbrulhos() { return MontarZip(EntradasPacote()); }

// Servidor HTTP em 127.0.0.1, porta livre, com respostas definidas por caminho a qualquer momento.
class ServidorPacotes {
 public:
  struct Resposta {
    int status = 200;
    std::string corpo = {};
    std::string destino = {};    // cabeçalho Location
    std::size_t declarado = 0;   // Content-Length maior que o corpo: a conexão cai antes do fim
    bool travarNoCorpo = false;  // manda o primeiro bloco e para até o servidor ser encerrado
    bool semResposta = false;    // não responde nada até o servidor ser encerrado
  };

  ServidorPacotes() {
    servidor_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Responder(req, res); });
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    fio_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServidorPacotes() {
    parar_ = true;
    servidor_.stop();
    fio_.join();
  }
  ServidorPacotes(const ServidorPacotes&) = delete;
  ServidorPacotes& operator=(const ServidorPacotes&) = delete;

  void Definir(const std::string& caminho, Resposta resposta) {
    std::lock_guard trava(mu_);
    respostas_[caminho] = std::move(resposta);
  }

  // Serve os bytes e devolve o pacote que os descreve (endereço, SHA-256 e tamanho).
  PacoteFerramentas Servir(const std::string& caminho, std::string bytes) {
    Sha256 sha;
    sha.Acrescentar(bytes.data(), bytes.size());
    PacoteFerramentas pacote{Endereco(caminho), sha.Hex(), static_cast<std::int64_t>(bytes.size())};
    Definir(caminho, Resposta{.corpo = std::move(bytes)});
    return pacote;
  }

  std::string Endereco(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + caminho;
  }
  int Pedidos() const { return pedidos_; }

 private:
  void Responder(const httplib::Request& req, httplib::Response& res) {
    ++pedidos_;
    Resposta r;
    {
      std::lock_guard trava(mu_);
      auto it = respostas_.find(req.path);
      if (it == respostas_.end()) {
        res.status = 404;
        return;
      }
      r = it->second;
    }
    if (r.semResposta) {
      Aguardar();
      return;
    }
    res.status = r.status;
    if (!r.destino.empty()) res.set_header("Location", r.destino);
    if (r.declarado > r.corpo.size() || r.travarNoCorpo) {
      auto corpo = std::make_shared<std::string>(std::move(r.corpo));
      const bool travar = r.travarNoCorpo;
      res.set_content_provider(
          std::max(r.declarado, corpo->size()), "application/zip",
          [this, corpo, travar](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // Falso encerra a conexão: o corpo fica menor que o declarado.
            if (offset >= corpo->size()) return false;
            std::size_t bloco = offset == 0 ? std::min<std::size_t>(corpo->size(), 64 * 1024) : corpo->size() - offset;
            sink.write(corpo->data() + offset, bloco);
            if (!travar) return true;
            Aguardar();
            return false;
          });
      return;
    }
    res.set_content(r.corpo, "application/zip");
  }

  void Aguardar() {
    for (int i = 0; i < 3000 && !parar_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  httplib::Server servidor_;
  int porta_ = 0;
  std::thread fio_;
  std::mutex mu_;
  std::map<std::string, Resposta> respostas_;  // guardado por mu_
  std::atomic<int> pedidos_ = 0;
  std::atomic<bool> parar_ = false;
};

}  // namespace verbeta::teste
