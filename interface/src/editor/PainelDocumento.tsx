// Tela do documento aberto: barra com modelo e duração, situação do salvamento, exportações e o editor.
import { useEffect, useRef, useState } from 'react';
import type { Documento, DocumentoAberto, FormatoExportacao } from '../comum/tipos';
import { obterPonte, type ResultadoPonte } from '../frame/ponte';
import { enfileirarSalvamento, registrarDescarga } from '../frame/salvamento';
import { AutoSalvamento, STATUS_SALVO, type Situacao } from './salvamento/autoSalvamento';
import { paraBase64 } from './salvamento/base64';
import { CorpoEmSegundoPlano, criarWorkerSalvamento, salvarComCorpoPronto } from './salvamento/corpoEmSegundoPlano';
import { EditorDegravacao } from './EditorDegravacao';
import './painelDocumento.css';
import { formatarTempo } from './tempo';

interface Props {
  aberto: DocumentoAberto | null;
  abrirOutro: () => void;
  aoAlterar: (documento: Documento) => void;
}

const SEM_PONTE = 'A conexão com o aplicativo não está disponível. Feche e abra o Verbeta novamente.';
const FALHA_EXPORTAR = 'Não foi possível exportar o documento.';
const FORMATOS: readonly (readonly [FormatoExportacao, string])[] = [
  ['docx', 'Word'],
  ['srt', 'SRT'],
  ['txt', 'TXT'],
];

function semPonte<T>(): Promise<ResultadoPonte<T>> {
  return Promise.resolve({ ok: false, mensagem: SEM_PONTE });
}

export function PainelDocumento({ aberto, abrirOutro, aoAlterar }: Props) {
  if (!aberto) {
    return (
      <section className="painel painel-documento-vazio">
        <h2>Seu documento, com cada fala no tempo certo</h2>
        <p>Abra um trabalho pronto ou um arquivo .vbt para conferir a transcrição.</p>
        <button type="button" className="botao-primario" onClick={abrirOutro}>
          Abrir documento .vbt
        </button>
      </section>
    );
  }
  return <PainelAberto aberto={aberto} abrirOutro={abrirOutro} aoAlterar={aoAlterar} />;
}

function PainelAberto({ aberto, abrirOutro, aoAlterar }: Props & { aberto: DocumentoAberto }) {
  // Reabrir o mesmo documento só renova o áudio: as edições e o histórico deste painel continuam.
  const [mostrado, setMostrado] = useState(aberto.documento);
  const [status, setStatus] = useState(STATUS_SALVO);
  const [alerta, setAlerta] = useState('');
  const [exportando, setExportando] = useState(false);
  const aoAlterarRef = useRef(aoAlterar);
  aoAlterarRef.current = aoAlterar;

  // O corpo de cada salvamento é montado num worker com a cópia do documento; sem ele, pela ponte comum.
  const [montador] = useState(() => new CorpoEmSegundoPlano(criarWorkerSalvamento()));
  const [salvamento] = useState(
    () =>
      new AutoSalvamento(aberto.documento, {
        salvarNoNucleo: (d) => {
          const ponte = obterPonte();
          return ponte ? salvarComCorpoPronto(ponte, montador, d) : semPonte();
        },
        enfileirar: enfileirarSalvamento,
        relatar: (s: Situacao) => {
          if (s.status !== undefined) setStatus(s.status);
          if (s.alerta !== undefined) setAlerta(s.alerta);
        },
      }),
  );

  // Registrado ao abrir; ao fechar, descarrega e só sai do registro se tudo foi salvo,
  // para que o fechamento do aplicativo tente de novo e mostre a falha.
  useEffect(() => {
    let fechado = false;
    const sair = () => {
      remover();
      montador.encerrar();
    };
    const remover = registrarDescarga(async () => {
      await salvamento.descarregar();
      if (fechado) sair();
    });
    // A cópia do worker vai depois da primeira pintura, para não atrasar as primeiras falas.
    const preparo = setTimeout(() => montador.preparar(salvamento.documentoAtual), 0);
    return () => {
      fechado = true;
      clearTimeout(preparo);
      salvamento.descarregar().then(sair, () => {});
    };
  }, [salvamento, montador]);

  const alterar = (documento: Documento) => {
    setMostrado(documento);
    aoAlterarRef.current(documento);
    salvamento.alterar(documento);
  };

  const exportar = async (formato: FormatoExportacao) => {
    setExportando(true);
    setAlerta('');
    try {
      salvamento.cancelarEspera();
      // O arquivo exportado é exatamente a versão que acabou de ser salva.
      const documento = salvamento.documentoAtual;
      await salvamento.salvar(documento);
      const { exportarNoNavegador } = await import('../export/exportar');
      const bytes = await exportarNoNavegador(documento, formato);
      const ponte = obterPonte();
      const resultado = ponte ? await ponte.exportarDocumento(documento.id, formato, paraBase64(bytes)) : await semPonte<string>();
      if (!resultado.ok) setAlerta(resultado.mensagem || FALHA_EXPORTAR);
      else if (resultado.valor) setStatus(`Exportação salva: ${resultado.valor}`);
    } catch (erro) {
      setAlerta(erro instanceof Error && erro.message ? erro.message : FALHA_EXPORTAR);
    } finally {
      setExportando(false);
    }
  };

  const repetir = () => {
    salvamento.salvar(salvamento.documentoAtual).catch(() => {});
  };

  return (
    <div className="painel-documento">
      <BarraDocumento documento={mostrado} status={status} exportando={exportando} exportar={exportar} abrirOutro={abrirOutro} />
      {exportando && (
        <p className="painel-documento-exportando" role="status">
          Preparando exportação...
        </p>
      )}
      {alerta !== '' && (
        <div className="painel-documento-alerta" role="alert">
          <p>{alerta}</p>
          <button type="button" className="botao-texto" onClick={repetir}>
            Tentar salvar novamente
          </button>
        </div>
      )}
      <EditorDegravacao documento={mostrado} fonteAudio={aberto.audioUrl ?? ''} onAlterar={alterar} />
    </div>
  );
}

const ABRINDO = 'Abrindo o documento...';
const nada = () => {};

/** O começo de um documento que ainda está chegando: a mesma tela, só para ler; nada se salva nem exporta. */
export function PreviaDocumento({ documento }: { documento: Documento }) {
  return (
    <div className="painel-documento" aria-busy="true">
      <BarraDocumento documento={documento} status={ABRINDO} exportando />
      <EditorDegravacao documento={documento} fonteAudio="" onAlterar={nada} abrindo />
    </div>
  );
}

interface PropsBarra {
  documento: Documento;
  status: string;
  exportando: boolean;
  exportar?: (formato: FormatoExportacao) => Promise<void>;
  abrirOutro?: () => void;
}

function BarraDocumento({ documento, status, exportando, exportar, abrirOutro }: PropsBarra) {
  const modelo = documento.modelo === 'juridico' ? 'Modelo jurídico' : 'Modelo acadêmico';
  return (
    <div className="painel-documento-barra">
      <div>
        <p className="painel-documento-modelo">
          {modelo} · {formatarTempo(documento.midia.duracaoS)}
        </p>
        <p className="painel-documento-status" role="status" aria-live="polite">
          {status}
        </p>
      </div>
      <div className="painel-documento-acoes">
        {FORMATOS.map(([formato, rotulo]) => (
          <button
            key={formato}
            type="button"
            className="botao-secundario"
            disabled={exportando || !exportar}
            onClick={() => void exportar?.(formato)}
          >
            {rotulo}
          </button>
        ))}
        <button type="button" className="botao-texto" disabled={!abrirOutro} onClick={abrirOutro}>
          Abrir outro documento
        </button>
      </div>
    </div>
  );
}
