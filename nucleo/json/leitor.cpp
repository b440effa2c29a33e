// Decodificador: recebe os eventos do leitor SAX do RapidJSON e os entrega aos Destinos.
#include "nucleo/json/leitor.h"

#include <rapidjson/error/error.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/texto.h"
#include "nucleo/json/utf8.h"

namespace verbeta::json {

// Compares only ASCII letters without case, so names that differ only in non-ASCII bytes must
// match exactly.
bool MesmoNome(std::string_view a, std::string_view b) { return IguaisSemCaixaAscii(a, b); }

// The Decodificador calls `membro_` once for each key in this object and uses the Destino it
// returns for that key's value. `aoNulo_` runs only when the whole value is null.
Destino Destino::Objeto(FnMembro membro, FnAcao aoNulo) {
  Destino d(Forma::Objeto);
  d.membro_ = std::move(membro);
  d.aoNulo_ = std::move(aoNulo);
  return d;
}

Destino Destino::Lista(FnElemento elemento, FnAcao aoIniciar, FnAcao aoNulo) {
  Destino d(Forma::Lista);
  d.elemento_ = std::move(elemento);
  d.aoIniciar_ = std::move(aoIniciar);
  d.aoNulo_ = std::move(aoNulo);
  return d;
}

// The vector and the counter are held through shared_ptr, so every copy of the returned Destino
// and of its lambda advances one shared position. The third element of `["x", 2, "sobra"]` with
// two destinos gets Ignorar(). The counter is not reset on '['.
Destino Destino::Sequencia(std::vector<Destino> destinos) {
  auto lista = std::make_shared<std::vector<Destino>>(std::move(destinos));
  auto proximo = std::make_shared<std::size_t>(0);
  return Lista([lista, proximo] {
    std::size_t i = (*proximo)++;
    return i < lista->size() ? (*lista)[i] : Ignorar();
  });
}

// Each element is appended as an empty string before its value arrives. The list is cleared on
// '['.
Destino Destino::ListaTexto(std::vector<std::string>& vetor) {
  return ListaDe(vetor, [](std::string& s) { return Texto(s); });
}

Destino Destino::ListaTexto(std::optional<std::vector<std::string>>& vetor) {
  return ListaDe(vetor, [](std::string& s) { return Texto(s); });
}

// `mapa[...]` creates the entry as soon as the key is read, so a key with a wrong-type value stays
// as "". A repeated key overwrites the same entry. The map is not cleared on '{', so entries
// already present remain.
Destino Destino::MapaTexto(std::map<std::string, std::string>& mapa) {
  return Objeto([&mapa](std::string_view nome) { return Texto(mapa[CorrigirUtf8(nome)]); });
}

// Objeto() has no parameter for an action on '{', so `aoIniciar_` is set directly. It creates the
// map only if absent, which keeps existing entries. The member function runs only after '{', so
// `*mapa` is engaged by then.
Destino Destino::MapaTexto(std::optional<std::map<std::string, std::string>>& mapa) {
  Destino d = Objeto([&mapa](std::string_view nome) { return Texto((*mapa)[CorrigirUtf8(nome)]); },
                     [&mapa] { mapa.reset(); });
  d.aoIniciar_ = [&mapa] {
    if (!mapa) mapa.emplace();
  };
  return d;
}

namespace {

// Names the form that was expected, for tipoErrado messages. Ignorar never reaches tipoErrado, so
// the trailing "valor" only covers that enum value.
const char* TipoJson(Destino::Forma f) {
  switch (f) {
    case Destino::Forma::Texto: return "texto";
    case Destino::Forma::Real:
    case Destino::Forma::RealOpcional: return "número";
    case Destino::Forma::Inteiro:
    case Destino::Forma::InteiroOpcional: return "número inteiro";
    case Destino::Forma::Booleano: return "booleano";
    case Destino::Forma::Objeto: return "objeto";
    case Destino::Forma::Lista: return "lista";
    case Destino::Forma::Ignorar: break;
  }
  return "valor";
}

// Codes not listed here, including the termination code RapidJSON reports when a handler returns
// false, get the generic text.
const char* DescricaoSintaxe(rapidjson::ParseErrorCode codigo) {
  using namespace rapidjson;
  switch (codigo) {
    case kParseErrorDocumentEmpty: return "o texto está vazio";
    case kParseErrorObjectMissName: return "falta o nome de um membro";
    case kParseErrorObjectMissColon: return "falta ':' depois do nome de um membro";
    case kParseErrorObjectMissCommaOrCurlyBracket: return "falta ',' ou '}' em um objeto";
    case kParseErrorArrayMissCommaOrSquareBracket: return "falta ',' ou ']' em uma lista";
    case kParseErrorStringUnicodeEscapeInvalidHex: return "escape \\u inválido em um texto";
    case kParseErrorStringUnicodeSurrogateInvalid: return "par substituto inválido em um texto";
    case kParseErrorStringEscapeInvalid: return "escape inválido em um texto";
    case kParseErrorStringMissQuotationMark: return "texto sem aspas de fechamento";
    case kParseErrorNumberTooBig: return "número grande demais";
    case kParseErrorNumberMissFraction: return "número sem parte fracionária";
    case kParseErrorNumberMissExponent: return "número sem expoente";
    case kParseErrorDocumentRootNotSingular: return "há texto depois do valor";
    default: return "valor inválido";
  }
}

}  // namespace

// Recebe os eventos SAX; devolve false para parar a leitura no primeiro erro.
class Decodificador {
 public:
  Decodificador(Destino raiz, TiposErrados tipos) : raiz_(std::move(raiz)), tipos_(tipos) {}

  // Null still consumes a destination, so inside a list an element is appended. Null resets only
  // optional scalars and calls `aoNulo_`. A non-optional field or a Texto keeps its previous
  // value, and null is never a type error.
  bool Null() {
    if (ignorando_) return true;
    Destino d = proximo();
    if (d.aoNulo_) d.aoNulo_();
    if (d.forma_ == Destino::Forma::RealOpcional) static_cast<std::optional<double>*>(d.campo_)->reset();
    if (d.forma_ == Destino::Forma::InteiroOpcional) static_cast<std::optional<std::int64_t>*>(d.campo_)->reset();
    return true;
  }
  bool Bool(bool b) {
    if (ignorando_) return true;
    Destino d = proximo();
    if (d.forma_ == Destino::Forma::Ignorar) return true;
    if (d.forma_ != Destino::Forma::Booleano) return tipoErrado(d, "booleano");
    *static_cast<bool*>(d.campo_) = b;
    return true;
  }
  // These handlers belong to the RapidJSON handler interface. Every integer width is widened to
  // int64 before delivery.
  bool Int(int i) { return inteiro(i); }
  bool Int64(std::int64_t i) { return inteiro(i); }
  bool Uint(unsigned u) { return inteiro(u); }
  // Values above INT64_MAX cannot go through `inteiro`, so they arrive as a double. An Inteiro
  // field therefore rejects them.
  bool Uint64(std::uint64_t u) {
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return real(static_cast<double>(u));
    return inteiro(static_cast<std::int64_t>(u));
  }
  bool Double(double v) { return real(v); }
  // Os números chegam como texto e são convertidos aqui: a conversão de precisão total do RapidJSON lê
  // errado um zero com expoente ("0e-70" virava 1.7e+243).
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    // "42" has no '.', 'e' or 'E', so it goes through the int64 path. "99999999999999999999" fails
    // that conversion with out_of_range and falls through to the double path. It arrives as about
    // 1e20, which an Inteiro field rejects. "1e2" skips the integer path altogether, so it also
    // reaches only Real fields.
    if (ignorando_) return true;
    const char* fim = s + n;
    if (std::string_view(s, n).find_first_of(".eE") == std::string_view::npos) {
      std::int64_t i = 0;
      auto [p, ec] = std::from_chars(s, fim, i);
      if (ec == std::errc() && p == fim) return inteiro(i);
    }
    double v = 0;
    auto [p, ec] = std::from_chars(s, fim, v);
    // When from_chars reports out of range it leaves `v` unchanged, so strtod_l recomputes the
    // value: "1e-400" gives 0 and "1e400" gives infinity, which isfinite rejects below. The C
    // locale is created once and makes '.' the decimal point whatever the global locale is.
    if (ec == std::errc::result_out_of_range) {
      // Fora da faixa: muito pequeno vira zero (ou subnormal), muito grande é erro, como antes.
      static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
      v = strtod_l(std::string(s, n).c_str(), nullptr, c);
    } else if (ec != std::errc() || p != fim) {
      erro_ = Erro::Sistema("JSON inválido: número inválido.");
      return false;
    }
    if (!std::isfinite(v)) {
      erro_ = Erro::Sistema("JSON inválido: número grande demais.");
      return false;
    }
    return real(v);
  }

  // RapidJSON has already decoded the escapes. Only text with a byte at or above 0x80 goes through
  // CorrigirUtf8, and pure ASCII is copied as is.
  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (ignorando_) return true;
    Destino d = proximo();
    if (d.forma_ == Destino::Forma::Ignorar) return true;
    if (d.forma_ != Destino::Forma::Texto) return tipoErrado(d, "texto");
    auto* campo = static_cast<std::string*>(d.campo_);
    std::string_view texto(s, n);
    if (temBytesAltos(texto))
      *campo = CorrigirUtf8(texto);
    else
      campo->assign(texto);
    return true;
  }

  // Depth is checked before anything else, so even ignored containers count toward it. An object
  // received where the destination is not Objeto is either a fatal type error or, with
  // TiposErrados::Ignorados, skipped whole by starting `ignorando_` at 1. `aoIniciar_` runs before
  // the frame is pushed.
  bool StartObject() {
    if (!entrar()) return false;
    if (ignorando_) return ++ignorando_, true;
    Destino d = proximo();
    if (d.forma_ == Destino::Forma::Ignorar) return ignorando_ = 1, true;
    if (d.forma_ != Destino::Forma::Objeto) return tipoErrado(d, "objeto") && (ignorando_ = 1, true);
    if (d.aoIniciar_) d.aoIniciar_();
    pilha_.push_back(Quadro{std::move(d), Destino::Ignorar()});
    return true;
  }
  // The member function is called for every key, repeated ones included. Its result replaces
  // `pendente`, which the next value consumes.
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (ignorando_) return true;
    membroAtual_.assign(s, n);
    pilha_.back().pendente = pilha_.back().destino.membro_(std::string_view(s, n));
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return fechar(); }

  bool StartArray() {
    if (!entrar()) return false;
    if (ignorando_) return ++ignorando_, true;
    Destino d = proximo();
    if (d.forma_ == Destino::Forma::Ignorar) return ignorando_ = 1, true;
    if (d.forma_ != Destino::Forma::Lista) return tipoErrado(d, "lista") && (ignorando_ = 1, true);
    if (d.aoIniciar_) d.aoIniciar_();
    pilha_.push_back(Quadro{std::move(d), Destino::Ignorar()});
    return true;
  }
  bool EndArray(rapidjson::SizeType) { return fechar(); }

  const std::optional<Erro>& erro() const { return erro_; }

 private:
  // `pendente` is the destination for the value after the last key of this object. It starts as
  // Ignorar and is moved out by proximo.
  struct Quadro {
    Destino destino;
    Destino pendente;
  };

  static bool temBytesAltos(std::string_view t) {
    for (char c : t)
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
  }

  // The root is moved out on its first use. In an object a key always precedes the value, so
  // `pendente` is fresh each time. In a list, each call to `elemento_` appends one element.
  Destino proximo() {
    if (pilha_.empty()) return std::move(raiz_);
    Quadro& topo = pilha_.back();
    if (topo.destino.forma_ == Destino::Forma::Objeto) return std::move(topo.pendente);
    return topo.destino.elemento_();
  }

  // Conta a profundidade também dentro de valores ignorados: o limite vale para o texto inteiro.
  bool entrar() {
    // The check runs before the new container is counted. With n containers open, counting ignored
    // ones, the next is accepted only while n < kProfundidadeMaxima.
    if (pilha_.size() + static_cast<std::size_t>(ignorando_) < kProfundidadeMaxima) return true;
    erro_ = Erro::Sistema("JSON inválido: aninhamento profundo demais.");
    return false;
  }

  // While ignoring, only the counter goes down. The container that started the ignoring closes
  // when it reaches 0, with no frame to pop.
  bool fechar() {
    if (ignorando_) return --ignorando_, true;
    pilha_.pop_back();
    return true;
  }

  // Integers also fill Real fields, converted to double. 9007199254740993 becomes
  // 9007199254740992.0.
  bool inteiro(std::int64_t i) {
    if (ignorando_) return true;
    Destino d = proximo();
    switch (d.forma_) {
      case Destino::Forma::Ignorar: return true;
      case Destino::Forma::Inteiro: *static_cast<std::int64_t*>(d.campo_) = i; return true;
      case Destino::Forma::InteiroOpcional: *static_cast<std::optional<std::int64_t>*>(d.campo_) = i; return true;
      case Destino::Forma::Real: *static_cast<double*>(d.campo_) = static_cast<double>(i); return true;
      case Destino::Forma::RealOpcional:
        *static_cast<std::optional<double>*>(d.campo_) = static_cast<double>(i);
        return true;
      default: return tipoErrado(d, "número");
    }
  }

  // A double never fills an Inteiro field, so 1.5 and 1e2 are type errors there.
  bool real(double v) {
    if (ignorando_) return true;
    Destino d = proximo();
    switch (d.forma_) {
      case Destino::Forma::Ignorar: return true;
      case Destino::Forma::Real: *static_cast<double*>(d.campo_) = v; return true;
      case Destino::Forma::RealOpcional: *static_cast<std::optional<double>*>(d.campo_) = v; return true;
      default: return tipoErrado(d, "número");
    }
  }

  // Devolve true quando o valor deve ser pulado (tipos errados ignorados) e false para parar com o erro.
  bool tipoErrado(const Destino& d, const char* recebido) {
    if (tipos_ == TiposErrados::Ignorados) return true;
    std::string texto = std::string("JSON inválido: ") + recebido + " onde se esperava " + TipoJson(d.forma_);
    if (!pilha_.empty() && pilha_.back().destino.forma_ == Destino::Forma::Objeto)
      texto += " no membro \"" + CorrigirUtf8(membroAtual_) + "\"";
    erro_ = Erro::Sistema(texto + ".");
    return false;
  }

  Destino raiz_;
  TiposErrados tipos_;
  std::vector<Quadro> pilha_;
  int ignorando_ = 0;  // profundidade dentro de um valor ignorado
  // Kept as raw bytes and corrected only when an error message is built.
  std::string membroAtual_;
  std::optional<Erro> erro_;
};

namespace {

// Leitura iterativa: a pilha do leitor fica no heap e o limite de profundidade é do Decodificador; os números
// chegam como texto (RawNumber).
constexpr unsigned kValorUnico = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
// StopWhenDone makes the reader return after the first complete value, so any later text is never
// examined.
constexpr unsigned kPrimeiroValor = kValorUnico | rapidjson::kParseStopWhenDoneFlag;

// The decoder's error is checked before the parse result. When a handler returns false, RapidJSON
// reports only a generic termination, and the decoder's message describes the real cause.
template <unsigned kOpcoes, class Fluxo>
Resultado<void> Decodificar(Fluxo& fluxo, Destino destino, TiposErrados tipos = TiposErrados::Falham) {
  Decodificador decodificador(std::move(destino), tipos);
  rapidjson::Reader leitor;
  rapidjson::ParseResult r = leitor.Parse<kOpcoes>(fluxo, decodificador);
  if (decodificador.erro()) return Falha(*decodificador.erro());
  if (r.IsError()) {
    return Falha(Erro::Sistema(std::string("JSON inválido: ") + DescricaoSintaxe(r.Code()) + " (byte " +
                               std::to_string(r.Offset()) + ")."));
  }
  return {};
}

}  // namespace

Resultado<void> LerJson(std::string_view texto, Destino destino, Extensao extensao, TiposErrados tipos) {
  rapidjson::MemoryStream fluxo(texto.data(), texto.size());
  if (extensao == Extensao::ValorUnico) return Decodificar<kValorUnico>(fluxo, std::move(destino), tipos);
  return Decodificar<kPrimeiroValor>(fluxo, std::move(destino), tipos);
}

namespace {

// Fluxo do RapidJSON sobre um descritor, em blocos; guarda o erro da leitura que falhou (com o errno dela).
class FluxoDescritor {
 public:
  using Ch = char;
  // The first block is read right away, so Peek is valid before the first Take.
  explicit FluxoDescritor(int fd) : fd_(fd) { ler(); }

  Ch Peek() const { return *atual_; }
  // `ultimo_` is the last valid byte, not one past it. Taking that byte triggers the next read.
  // After the end, `ler` keeps `atual_` on the '\0'.
  Ch Take() {
    Ch c = *atual_;
    if (atual_ < ultimo_) {
      ++atual_;
    } else {
      ler();
    }
    return c;
  }
  // Bytes of earlier blocks plus the offset in the current one. This is the byte count used in
  // syntax messages.
  std::size_t Tell() const { return contados_ + static_cast<std::size_t>(atual_ - buffer_); }

  // Present only to satisfy RapidJSON's stream interface. The reader never writes.
  void Put(Ch) {}
  void Flush() {}
  Ch* PutBegin() { return nullptr; }
  std::size_t PutEnd(Ch*) { return 0; }

  const std::optional<Erro>& erro() const { return erro_; }

 private:
  // Mantém o byte atual válido: no fim (ou num erro) ele vira '\0', que o leitor entende como fim do texto.
  void ler() {
    if (fim_) {
      atual_ = ultimo_;
      return;
    }
    contados_ += lidos_;
    // `contados_` is advanced before the buffer is overwritten, so Tell stays correct across
    // blocks.
    auto n = LerBloco(fd_, buffer_, sizeof buffer_ - 1, "");
    lidos_ = n ? *n : 0;
    // A failed read is treated like the end of the data. The reader then sees '\0' and fails, and
    // LerJson reports this stored error instead.
    if (!n) erro_ = n.error();
    atual_ = buffer_;
    if (lidos_ == 0) {
      buffer_[0] = '\0';
      ultimo_ = buffer_;
      fim_ = true;
    } else {
      ultimo_ = buffer_ + lidos_ - 1;
    }
  }

  int fd_;
  char buffer_[1 << 16];
  Ch* atual_ = buffer_;
  Ch* ultimo_ = buffer_;
  std::size_t lidos_ = 0;
  std::size_t contados_ = 0;
  bool fim_ = false;
  std::optional<Erro> erro_;
};

}  // namespace

Resultado<void> LerJson(int fd, Destino destino) {
  // The stream carries a 64 KiB buffer, so it is allocated on the heap.
  auto fluxo = std::make_unique<FluxoDescritor>(fd);
  auto r = Decodificar<kPrimeiroValor>(*fluxo, std::move(destino));
  // A read error wins over the syntax or decoding error it caused. With a directory descriptor,
  // the message names the failing read.
  if (fluxo->erro()) return Falha(*fluxo->erro());
  return r;
}

}  // namespace verbeta::json
