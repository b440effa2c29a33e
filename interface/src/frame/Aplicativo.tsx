// Raiz da interface: quadro com barra lateral, cabeçalho, mensagens e telas, ligado ao núcleo pela ponte.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { ArquivoSelecionado, Documento, DocumentoAberto, EstadoApp } from '../comum/tipos';
import { executarAcao, type ExecutarAcao } from './acao';
import { BarraLateral } from './BarraLateral';
import { ligarAberturasPedidas } from './aberturasPedidas';
import { criarFechamento } from './fechamento';
import { FormularioNovo } from './FormularioNovo';
import { formularioPadrao, paraNovoTrabalho, tituloDaSelecao, type FormularioTrabalho } from './formulario';
import { instalarGuardaSoltar } from './guardaSoltar';
import type { AcoesTrabalho } from './LinhaTrabalho';
import { Mensagens } from './Mensagens';
import { PainelConfiguracoes } from './PainelConfiguracoes';
import { PainelInicio } from './PainelInicio';
import { FALHA_GENERICA, obterPonte } from './ponte';
import { descarregarTudo } from './salvamento';
import { sinalizarPronto } from './sinalPronto';
import { descricoesTela, titulosTela, type Tela } from './telas';
import './moldura.css';

// O editor só carrega quando um documento vai ser mostrado: o início da janela não paga por ele.
// Depois de carregado, o editor é desenhado direto: um componente sob demanda que ainda suspende adia a
// revelação (o React segura o conteúdo de um Suspense por algumas centenas de ms), e a prévia chegaria tarde.
let editorCarregado: typeof import('../editor/PainelDocumento') | null = null;
const carregarEditor = () => import('../editor/PainelDocumento').then((m) => (editorCarregado = m));
const PainelSobDemanda = lazy(() => carregarEditor().then((m) => ({ default: m.PainelDocumento })));
const PreviaSobDemanda = lazy(() => carregarEditor().then((m) => ({ default: m.PreviaDocumento })));

export const SEM_CONEXAO = 'A conexão com o aplicativo não está disponível. Feche e abra o Verbeta novamente.';
export const TRABALHO_ADICIONADO = 'Trabalho adicionado. Acompanhe o andamento na fila.';
// O aviso de trabalho adicionado fica ao menos isto na tela: as etapas locais podem andar em décimos de segundo.
export const AVISO_MINIMO_MS = 4000;

/** `estadoInicial`: o estado que já chegou antes da montagem; sem ele, o aplicativo o pede ao montar. */
export function Aplicativo({ estadoInicial = null }: { estadoInicial?: EstadoApp | null }) {
  const [ponte] = useState(obterPonte);
  const [tela, definirTela] = useState<Tela>('inicio');
  const [estado, definirEstado] = useState<EstadoApp | null>(estadoInicial);
  const [temInicial] = useState(estadoInicial !== null);
  const [selecionados, definirSelecionados] = useState<ArquivoSelecionado[]>([]);
  const [formulario, definirFormulario] = useState<FormularioTrabalho>(formularioPadrao);
  const [aberto, definirAberto] = useState<DocumentoAberto | null>(null);
  // O começo do documento que está chegando, mostrado só para ler até o documento inteiro chegar.
  const [previa, definirPrevia] = useState<Documento | null>(null);
  const abertoAgora = useRef(aberto);
  abertoAgora.current = aberto;
  const [sucesso, definirSucesso] = useState('');
  const avisoDesde = useRef(0); // quando o aviso de trabalho adicionado apareceu (performance.now)
  const [alerta, definirAlerta] = useState('');
  const [ocupado, definirOcupado] = useState(false);
  const [arrastando, definirArrastando] = useState(false);
  const [fechando, definirFechando] = useState(false);
  const titulo = useRef<HTMLHeadingElement>(null);

  const executar = useCallback<ExecutarAcao>(
    async (acao, concluir) => {
      if (!ponte) return;
      await executarAcao({ ponte, definirOcupado, definirAlerta, definirSucesso, definirEstado }, acao, concluir);
    },
    [ponte],
  );

  const receberArquivos = useCallback((lista: ArquivoSelecionado[]) => {
    if (lista.length === 0) return;
    definirSelecionados(lista);
    definirFormulario((f) => ({ ...f, titulo: tituloDaSelecao(lista) }));
    definirTela('novo');
  }, []);

  const escolherArquivos = useCallback(() => {
    if (!ponte) return;
    void executar(
      () => ponte.selecionarArquivos(),
      (lista) => receberArquivos(lista ?? []),
    );
  }, [ponte, executar, receberArquivos]);

  const abrirNoEditor = useCallback(
    (id?: string) => {
      if (!ponte) return;
      // O código do editor chega enquanto o núcleo lê o documento.
      void carregarEditor().catch(() => {});
      void executar(
        async () => {
          // Um salvamento ainda pendente (o da tela que acabou de sair, por exemplo) precisa chegar ao disco
          // antes da leitura; senão o documento lido seria o antigo e o próximo salvamento apagaria as edições.
          // A falha já aparece no painel e a descarga continua registrada para o fechamento.
          await descarregarTudo().catch(() => {});
          let telaAntes: Tela | null = null;
          let chegou = false;
          const resultado = await ponte.abrirDocumento(id ?? '', (comeco) => {
            // O documento que já está na tela continua nela (com o histórico): só o áudio se renova.
            if (chegou || comeco.id === abertoAgora.current?.documento.id) return;
            // Desenhada já: enquanto o resto da resposta chega, as tarefas comuns da página esperam.
            flushSync(() => {
              definirPrevia(comeco);
              definirTela((t) => {
                telaAntes ??= t;
                return 'documento';
              });
            });
          });
          chegou = true;
          // Sem documento (falha) a prévia some e a tela volta a ser a de antes.
          if (!resultado.ok || !resultado.valor) {
            definirPrevia(null);
            if (telaAntes !== null) definirTela(telaAntes);
          }
          return resultado;
        },
        (documento) => {
          // Diálogo cancelado: nada muda.
          if (!documento) return;
          definirPrevia(null);
          definirAberto(documento);
          definirTela('documento');
        },
      );
    },
    [ponte, executar],
  );

  const abrirOutro = useCallback(() => abrirNoEditor(), [abrirNoEditor]);

  const aoAlterar = useCallback((documento: Documento) => {
    // Uma edição tardia de outro documento não pode substituir o que está aberto.
    definirAberto((a) => (a && a.documento.id === documento.id ? { ...a, documento } : a));
  }, []);

  const acoesTrabalho = useMemo<AcoesTrabalho>(
    () => ({
      abrir: (documentoId) => abrirNoEditor(documentoId),
      cancelar: (id) => {
        if (ponte) void executar(() => ponte.cancelar(id));
      },
      repetir: (id) => {
        if (ponte) void executar(() => ponte.repetir(id));
      },
    }),
    [ponte, executar, abrirNoEditor],
  );

  const iniciarTrabalho = useCallback(() => {
    if (!ponte) return;
    const ids = selecionados.map((a) => a.id);
    const novo = paraNovoTrabalho(formulario);
    void executar(
      () => ponte.iniciar(ids, novo),
      () => {
        definirSelecionados([]);
        definirFormulario(formularioPadrao);
        definirTela('inicio');
        avisoDesde.current = performance.now();
        definirSucesso(TRABALHO_ADICIONADO);
      },
    );
  }, [ponte, executar, selecionados, formulario]);

  const navegar = useCallback((destino: Tela) => {
    definirTela(destino);
    definirAlerta('');
    definirSucesso('');
  }, []);

  useEffect(() => {
    if (!ponte) {
      definirAlerta(SEM_CONEXAO);
      return;
    }
    let vivo = true;
    let empurrado = false;
    // Com o estado inicial não há o que pedir: os seguintes chegam pelos eventos, que buscam o atual ao conectar.
    if (!temInicial) {
      void ponte.estado().then((r) => {
        // Um estado empurrado antes da resposta é mais novo que ela: a resposta fica de lado.
        if (!vivo || empurrado) return;
        if (r.ok && r.valor) definirEstado(r.valor);
        else definirAlerta(r.mensagem || FALHA_GENERICA);
      });
    }
    const encerrar = [
      ponte.mudancas((novo) => {
        empurrado = true;
        definirEstado(novo);
      }),
      ponte.arquivos(receberArquivos),
      ponte.errosDrop(definirAlerta),
      ponte.fechamento(criarFechamento({ ponte, descarregarTudo, definirFechando, definirSucesso, definirAlerta })),
    ];
    return () => {
      vivo = false;
      encerrar.forEach((fim) => fim());
    };
  }, [ponte, receberArquivos, temInicial]);

  useEffect(() => instalarGuardaSoltar(window), []);

  // O aviso de trabalho adicionado vale até a fila andar: um trabalho que já existia mudar de estado o apaga, desde
  // que o aviso já esteja na tela há AVISO_MINIMO_MS (antes disso ninguém o leria nem o leitor de tela o anunciaria).
  const estadoAnterior = useRef<EstadoApp | null>(null);
  useEffect(() => {
    const anterior = estadoAnterior.current;
    estadoAnterior.current = estado;
    if (!anterior || !estado) return;
    const antes = new Map((anterior.trabalhos ?? []).map((t) => [t.id, t.estado]));
    const mudou = (estado.trabalhos ?? []).some((t) => antes.has(t.id) && antes.get(t.id) !== t.estado);
    if (mudou && performance.now() - avisoDesde.current >= AVISO_MINIMO_MS) {
      definirSucesso((s) => (s === TRABALHO_ADICIONADO ? '' : s));
    }
  }, [estado]);

  const temEstado = estado !== null;
  useEffect(() => {
    if (temEstado && ponte) sinalizarPronto(ponte);
  }, [temEstado, ponte]);

  useEffect(() => {
    if (!temEstado || !ponte) return;
    return ligarAberturasPedidas(
      ponte,
      (documento) => {
        definirAberto(documento);
        definirTela('documento');
      },
      definirAlerta,
    );
  }, [temEstado, ponte]);

  useEffect(() => {
    titulo.current?.focus();
  }, [tela]);

  // Com o editor na tela, a página não rola: a lista de falas fica com a altura que sobra da janela.
  const editorNaTela = estado !== null && tela === 'documento' && (aberto !== null || previa !== null);

  // O painel de um documento aberto mantém o mesmo tipo até outro documento abrir: trocar o sob-demanda pelo já
  // carregado no meio da revisão (na primeira edição, que redesenha o aplicativo) desmontaria o editor, e com ele o
  // histórico de desfazer e a edição que acabou de ser feita.
  const idAberto = aberto?.documento.id;
  const PainelDocumento = useMemo(() => editorCarregado?.PainelDocumento ?? PainelSobDemanda, [idAberto]);
  const PreviaDocumento = editorCarregado?.PreviaDocumento ?? PreviaSobDemanda;

  function conteudo() {
    if (!estado || !ponte) {
      return (
        <section className="painel carregando" role="status">
          <h2>Carregando seu espaço de trabalho...</h2>
          <p>Se esta tela persistir, feche e abra o aplicativo novamente.</p>
        </section>
      );
    }
    switch (tela) {
      case 'inicio':
        return (
          <PainelInicio
            estado={estado}
            ocupado={ocupado}
            arrastando={arrastando}
            definirArrastando={definirArrastando}
            escolherArquivos={escolherArquivos}
            resolverDrop={ponte.resolverDrop}
            acoes={acoesTrabalho}
            abrirVbt={abrirOutro}
          />
        );
      case 'novo':
        return (
          <FormularioNovo
            selecionados={selecionados}
            formulario={formulario}
            alterar={definirFormulario}
            ocupado={ocupado}
            escolherArquivos={escolherArquivos}
            iniciar={iniciarTrabalho}
            voltar={() => definirTela('inicio')}
          />
        );
      case 'documento':
        return (
          <Suspense fallback={null}>
            {previa ? (
              <PreviaDocumento documento={previa} />
            ) : (
              <PainelDocumento key={aberto?.documento.id} aberto={aberto} abrirOutro={abrirOutro} aoAlterar={aoAlterar} />
            )}
          </Suspense>
        );
      case 'configuracoes':
        return (
          <PainelConfiguracoes
            estado={estado}
            ocupado={ocupado}
            executarAcao={executar}
            definirSucesso={definirSucesso}
            ponte={ponte}
          />
        );
      default: {
        const desconhecida: never = tela;
        return desconhecida;
      }
    }
  }

  return (
    <div className={editorNaTela ? 'moldura moldura--editor' : 'moldura'} inert={fechando} aria-busy={ocupado}>
      <BarraLateral tela={tela} navegar={navegar} />
      <main className="principal">
        <div className="principal-conteudo">
          <header className="cabecalho">
            <p className="rotulo-pequeno">SEU ESPAÇO DE TRABALHO</p>
            <h1 ref={titulo} tabIndex={-1}>
              {titulosTela[tela]}
            </h1>
            <p className="descricao">{descricoesTela[tela]}</p>
          </header>
          <Mensagens ocupado={ocupado} alerta={alerta} sucesso={sucesso} fecharAlerta={() => definirAlerta('')} />
          {conteudo()}
        </div>
      </main>
    </div>
  );
}
