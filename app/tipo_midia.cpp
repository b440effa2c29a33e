// Tabelas de extensões e assinaturas de conteúdo dos tipos de mídia.
#include "app/tipo_midia.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace verbeta {

namespace {

std::string Minusculas(std::string_view t) {
  std::string r(t);
  // The cast to unsigned char keeps std::tolower defined for bytes above 0x7f. In the default C
  // locale only ASCII letters change, so ".MP4" becomes ".mp4" and UTF-8 bytes pass through.
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

using Tabela = std::map<std::string, std::string>;

// Each line is read as a type followed by its extensions. A missing file makes the first getline
// fail, which leaves the table empty. Only lines whose first character is '#' are skipped as
// comments, and a line with a type but no extensions adds nothing.
Tabela LerTabelaDoSistema() {
  Tabela tabela;
  std::ifstream arquivo("/etc/mime.types");
  std::string linha;
  while (std::getline(arquivo, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::istringstream partes(linha);
    std::string tipo, extensao;
    partes >> tipo;
    while (partes >> extensao) tabela.try_emplace("." + Minusculas(extensao), tipo);
  }
  return tabela;
}

// Os formatos que o Verbeta aceita e os da própria interface, para sistemas sem tabela.
const Tabela kPropria = {
    {".mp4", "video/mp4"},        {".m4a", "audio/mp4"},         {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},        {".ogg", "audio/ogg"},         {".opus", "audio/ogg"},
    {".wma", "audio/x-ms-wma"},   {".wmv", "video/x-ms-wmv"},    {".asf", "video/x-ms-asf"},
    {".avi", "video/x-msvideo"},  {".mkv", "video/x-matroska"},  {".mov", "video/quicktime"},
    {".webm", "video/webm"},      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"}, {".json", "application/json"}, {".svg", "image/svg+xml"},
    {".png", "image/png"},        {".woff2", "font/woff2"},      {".ico", "image/vnd.microsoft.icon"},
};

// A content signature matches when the first padrao.size() input bytes, each ANDed with the
// matching mask byte, equal padrao.
struct Assinatura {
  std::string_view mascara;  // vazia: todos os bits contam
  std::string_view padrao;
  std::string_view tipo;
};

using namespace std::string_view_literals;

// Entries are checked in order and the first match wins. The sv suffix keeps embedded zero bytes
// in the length, so "OggS\x00" is five bytes long. In the three masked rows, bytes 4 to 7 are
// masked to zero and the pattern holds zero there, so any value in those positions matches.
const Assinatura kAssinaturas[] = {
    {""sv, "ID3"sv, "audio/mpeg"sv},
    {""sv, "OggS\x00"sv, "application/ogg"sv},
    {"\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\xff\xff"sv, "RIFF\x00\x00\x00\x00WAVE"sv, "audio/wave"sv},
    {"\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\xff\xff"sv, "RIFF\x00\x00\x00\x00" "AVI "sv, "video/avi"sv},
    {"\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\xff\xff"sv, "FORM\x00\x00\x00\x00" "AIFF"sv, "audio/aiff"sv},
    {""sv, "fLaC"sv, "audio/flac"sv},
    {""sv, "\x1a\x45\xdf\xa3"sv, "video/webm"sv},
    {""sv, "\x30\x26\xb2\x75\x8e\x66\xcf\x11"sv, "video/x-ms-asf"sv},
    {""sv, "%PDF-"sv, "application/pdf"sv},
    {""sv, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    {""sv, "PK\x03\x04"sv, "application/zip"sv},
};

// Input shorter than the pattern never matches. An empty mask uses 0xff, so every bit is compared.
bool Casa(std::string_view dados, const Assinatura& a) {
  if (dados.size() < a.padrao.size()) return false;
  for (std::size_t i = 0; i < a.padrao.size(); ++i) {
    unsigned char m = a.mascara.empty() ? 0xff : static_cast<unsigned char>(a.mascara[i]);
    if ((static_cast<unsigned char>(dados[i]) & m) != static_cast<unsigned char>(a.padrao[i])) return false;
  }
  return true;
}

// Quadro MPEG de áudio (sem ID3): sincronismo de 11 bits e camada válida.
bool QuadroMpeg(std::string_view d) {
  if (d.size() < 4) return false;
  auto b0 = static_cast<unsigned char>(d[0]), b1 = static_cast<unsigned char>(d[1]);
  // A b0 of 0xff plus the top three bits of b1 make the 11 set sync bits. The two other tests on
  // b1 reject particular values of two bit fields.
  return b0 == 0xff && (b1 & 0xe0) == 0xe0 && (b1 & 0x06) != 0 && (b1 & 0x18) != 0x08;
}

// Contêiner ISO (mp4, m4a, mov): caixa "ftyp" no início.
bool CaixaFtyp(std::string_view d) { return d.size() >= 12 && d.substr(4, 4) == "ftyp"; }

// Returns true when any byte is a control byte other than tab, line feed, form feed, carriage
// return or escape (0x09, 0x0A, 0x0C, 0x0D, 0x1B). 0x7F and bytes above it do not count, so UTF-8
// text is not taken as binary.
bool PareceBinario(std::string_view d) {
  return std::any_of(d.begin(), d.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b <= 0x08 || b == 0x0b || (b >= 0x0e && b <= 0x1a) || (b >= 0x1c && b <= 0x1f);
  });
}

}  // namespace

std::string TipoPorExtensao(std::string_view nomeArquivo) {
  // Only the part after the last '/' is searched, so "a.b/arquivo" has no extension and
  // "nome.tar.gz" gives ".gz".
  auto barra = nomeArquivo.find_last_of('/');
  if (barra != std::string_view::npos) nomeArquivo.remove_prefix(barra + 1);
  auto ponto = nomeArquivo.find_last_of('.');
  if (ponto == std::string_view::npos) return {};
  std::string extensao = Minusculas(nomeArquivo.substr(ponto));
  // A function-local static is initialized once on the first call, which is thread-safe since
  // C++11. The file is never read again, so later edits to it only take effect in a new process.
  static const Tabela sistema = LerTabelaDoSistema();
  // The system table wins for any extension both tables know; kPropria only fills the gaps.
  if (auto it = sistema.find(extensao); it != sistema.end()) return it->second;
  if (auto it = kPropria.find(extensao); it != kPropria.end()) return it->second;
  return {};
}

std::string TipoPorConteudo(std::string_view inicio) {
  // Only the first 512 bytes are examined: longer input is cut, and shorter input is used as is.
  if (inicio.size() > 512) inicio = inicio.substr(0, 512);
  for (const auto& a : kAssinaturas) {
    if (Casa(inicio, a)) return std::string(a.tipo);
  }
  // The ftyp and MPEG frame tests run after the table, so a leading ID3 tag is reported by the
  // table first and never reaches the frame test.
  if (CaixaFtyp(inicio)) return "video/mp4";
  if (QuadroMpeg(inicio)) return "audio/mpeg";
  // Empty input and input without flagged control bytes both count as UTF-8 text. Only bytes
  // flagged by PareceBinario give the generic binary type.
  if (inicio.empty() || !PareceBinario(inicio)) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace verbeta
