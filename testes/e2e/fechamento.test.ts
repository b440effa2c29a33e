// Fechamento pedido por sinal depois do pronto: a página salva a edição pendente, confirma e o processo sai.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { transcreverEAbrir } from './paginas/fluxos';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { textosNoDisco } from './suporte/arquivos';
import { observarTextos } from './suporte/observador';

const TEXTO_CORRIGIDO = 'Bom dia a todos, obrigado pela presença.';

let amb: Ambiente;

beforeAll(async () => {
  amb = await iniciarAmbiente({ nome: 'fechamento', respostasDialogos: (p) => [[p.gravacao]] });
});

afterAll(async () => {
  await amb?.encerrar();
});

describe('fechamento do aplicativo', () => {
  it('uma edição seguida de SIGTERM é salva pela página antes de o processo terminar', async () => {
    const documento = await transcreverEAbrir(amb.pagina);
    const mensagens = await observarTextos(amb.pagina, '.mensagens [role="status"]');

    // Sem esperar os 450 ms do salvamento automático: só o fechamento confirmado pode salvar a tempo.
    await documento.editarFala(1, TEXTO_CORRIGIDO);
    const chamadasAntes = amb.chamadasPonte.length;
    amb.app.sinalizar('SIGTERM');

    expect(await amb.app.esperarFim(20_000)).toBe(0);
    expect(await mensagens.ler()).toContain('Salvando alterações antes de fechar...');
    // Depois da confirmação a página ainda tenta buscar o estado ao perder os eventos; isso não importa aqui.
    const depoisDoSinal = amb.chamadasPonte.slice(chamadasAntes, chamadasAntes + 2);
    expect(depoisDoSinal).toEqual(['SalvarDocumento', 'ConfirmarFechamento']);
    expect((await textosNoDisco(amb.documentos))[0]).toBe(TEXTO_CORRIGIDO);
  });
});
