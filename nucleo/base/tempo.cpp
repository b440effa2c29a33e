// Formatação dos carimbos de tempo.
#include "nucleo/base/tempo.h"

#include <cstdio>
#include <ctime>

namespace verbeta {

std::string Rfc3339(std::chrono::system_clock::time_point quando) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(quando.time_since_epoch()).count();
  auto segundos = ns / 1'000'000'000;
  auto fracao = ns % 1'000'000'000;
  // For a time before the epoch the remainder is negative: -1.5 s gives seconds -1 and fraction
  // -500000000, which are borrowed here into seconds -2 and fraction 500000000.
  if (fracao < 0) fracao += 1'000'000'000, --segundos;
  std::time_t t = static_cast<std::time_t>(segundos);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string texto = buf;
  if (fracao != 0) {
    // The fraction is padded to nine digits so leading zeros stay (10 µs prints .000010000), then
    // trailing zeros are trimmed, leaving .00001.
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(fracao));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    texto += f;
  }
  return texto + "Z";
}

std::string AgoraRfc3339() { return Rfc3339(std::chrono::system_clock::now()); }

}  // namespace verbeta
