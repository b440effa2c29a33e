// Com o serviço transcrevendo por motores hospedados que separam falantes (o substituto local de cada API):
// o editor mostra os falantes, as palavras e as confianças do motor, e a transcrição não fica no fornecedor.
import { afterEach, describe, expect, it } from 'vitest';
import { TelaDocumento } from './paginas/documento';
import { TelaFormulario } from './paginas/formulario';
import { TelaInicio } from './paginas/inicio';
import { TITULO_GRAVACAO } from './paginas/fluxos';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { documentoNoDisco } from './suporte/arquivos';

interface PedidoNoMotor {
  metodo: string;
  caminho: string;
  campos: Record<string, string[]>;
  problemas: string[];
  status: number;
}

// As falas de exemplo do substituto: o falante 1 abre, o 2 responde, o 1 continua.
const FALAS = ['Bom dia a todos.', 'Bom dia, doutor.', 'A audiência está aberta.'];

let amb: Ambiente | undefined;

afterEach(async () => {
  await amb?.encerrar();
  amb = undefined;
});

// Escolhe a gravação, pede dois falantes e abre o documento pronto.
async function transcreverComDoisFalantes(a: Ambiente): Promise<TelaDocumento> {
  const inicio = new TelaInicio(a.pagina);
  await inicio.escolherArquivos();
  const formulario = new TelaFormulario(a.pagina);
  await formulario.esperarTela('Novo trabalho');
  await a.pagina.getByRole('checkbox', { name: 'Separar quem fala' }).check();
  await a.pagina.getByRole('spinbutton').fill('2');
  await formulario.iniciar();
  await inicio.esperarTela('Início');
  await inicio.esperarPronto(TITULO_GRAVACAO);
  await inicio.abrirDocumento(TITULO_GRAVACAO);
  const documento = new TelaDocumento(a.pagina);
  await documento.esperarTela('Documento');
  await documento.textoDaFala(1).waitFor();
  return documento;
}

async function registro(a: Ambiente): Promise<PedidoNoMotor[]> {
  return (await (await fetch(`${new URL(a.urlMotor!).origin}/_registro`)).json()) as PedidoNoMotor[];
}

async function conferirDocumento(a: Ambiente, documento: TelaDocumento): Promise<void> {
  expect(await documento.textos()).toEqual(FALAS);
  expect(await documento.falas.nth(1).getAttribute('aria-label')).toBe('Fala 2, Falante 2, [00:00:02]');
  expect(await documento.falas.nth(2).getAttribute('aria-label')).toBe('Fala 3, Falante 1, [00:00:04]');
  const doc = await documentoNoDisco(a.documentos);
  expect(doc.falantes?.map((f) => f.nome)).toEqual(['Falante 1', 'Falante 2']);
  expect(doc.segmentos?.[1]?.palavras).toEqual([
    { t: 'Bom', inicio: 2.6, fim: 3, confianca: 0.97 },
    { t: 'dia,', inicio: 3, fim: 3.4, confianca: 0.96 },
    { t: 'doutor.', inicio: 3.4, fim: 4, confianca: 0.91 },
  ]);
  expect(a.errosPagina).toEqual([]);
}

describe('transcrição por motores que separam falantes', () => {
  it('pedido único com o áudio cru: falantes, palavras e confianças no editor', async () => {
    amb = await iniciarAmbiente({
      nome: 'transcricao-falantes-listen',
      respostasDialogos: (p) => [[p.gravacao]],
      motor: ['--modelo', 'nova-3'],
      tipoMotor: 'deepgram',
    });
    await conferirDocumento(amb, await transcreverComDoisFalantes(amb));
    const pedidos = await registro(amb);
    expect(pedidos).toHaveLength(1);
    expect(pedidos[0]!.problemas).toEqual([]);
    expect(pedidos[0]!.campos.diarize).toEqual(['true']);
    expect(pedidos[0]!.campos.mip_opt_out).toEqual(['true']);
  });

  it('envio e consulta: falantes no editor e a transcrição apagada no fornecedor', async () => {
    amb = await iniciarAmbiente({
      nome: 'transcricao-falantes-v2',
      respostasDialogos: (p) => [[p.gravacao]],
      motor: ['--consultas', '1'],
      tipoMotor: 'assemblyai',
    });
    await conferirDocumento(amb, await transcreverComDoisFalantes(amb));
    const pedidos = await registro(amb);
    for (const p of pedidos) expect(p.problemas).toEqual([]);
    const criar = pedidos.find((p) => p.metodo === 'POST' && p.caminho === '/v2/transcript');
    expect(criar?.campos.speaker_labels).toEqual(['true']);
    expect(criar?.campos.speakers_expected).toEqual(['2']);
    const apagar = pedidos.filter((p) => p.metodo === 'DELETE');
    expect(apagar.map((p) => p.status)).toEqual([200]);
  });
});
