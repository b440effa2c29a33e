// Gravação da medição de início.
#include "app/medicao.h"

#include <cstdlib>
#include <string_view>

#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/json/escritor.h"

namespace verbeta {

void MedirTelaPronta(std::chrono::steady_clock::time_point inicio) {
  // The elapsed time is taken before reading the environment, so the checks do not add to the
  // measurement.
  auto decorrido = std::chrono::steady_clock::now() - inicio;
  const char* medir = std::getenv("VBT_MEDIR");
  const char* destino = std::getenv("VBT_MEDIR_DESTINO");
  // Only the exact value "1" enables the measurement, and an empty destination disables it as
  // well.
  if (!medir || std::string_view(medir) != "1" || !destino || !*destino) return;
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("telaProntaMs");
  // A double in milliseconds keeps the sub-millisecond fraction.
  e.Real(std::chrono::duration<double, std::milli>(decorrido).count());
  e.FimObjeto();
  auto texto = e.Terminar();
  // If Terminar fails nothing is written, and the result of the atomic write is discarded.
  if (texto) (void)GravarAtomico(destino, *texto);
}

}  // namespace verbeta
