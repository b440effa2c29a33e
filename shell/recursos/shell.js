// Runtime do shell, servido em GET /_shell.js e carregado pela página antes da interface.
//
// Globais que define (a interface os embrulha em `criarPonte`, src/frame/ponte.ts):
//   vbtApp      objeto vinculado: um método por método do núcleo (Estado, SelecionarArquivos,
//               ArquivosSoltos, Iniciar, AbrirDocumento, AbrirPendente, SalvarDocumento, ExportarDocumento,
//               SalvarConfiguracoes, EscolherPasta, Cancelar, Repetir, TelaPronta, ConfirmarFechamento).
//               Cada um faz POST /_ponte/<Método> com o vetor JSON dos argumentos (e o token da sessão,
//               lido do fragmento do endereço ou do sessionStorage da aba, no cabeçalho X-Verbeta-Token) e devolve uma
//               promessa do `valor`; falha do núcleo rejeita com o texto da `mensagem`, falha do
//               transporte rejeita com um Error de texto genérico.
//   vbtEventos  { ligar(nome, ouvinte) -> desligar }: eventos de GET /_eventos?t=<token> (server-sent events,
//               `event: <nome>`, `data: <JSON>`); o ouvinte recebe o dado já decodificado.
//   vbtChamarCorpo(metodo, corpo)  o mesmo transporte de vbtApp com o vetor de argumentos já em JSON
//               (um Blob montado fora da thread principal, como o do salvamento de documentos longos).
//   vbtChamarComInicio(metodo, argumentos, aoInicio)  o mesmo que vbtApp[metodo](...argumentos), e ainda
//               entrega a aoInicio o começo do texto da resposta (16 mil caracteres ou mais) assim que chega;
//               uma resposta menor que isso chega só inteira.
//   vbtPrimeiroEstado()  a promessa do Estado pedido assim que este script roda; só a primeira chamada a
//               recebe, as seguintes devolvem null.
//   vbtSoltar   { alvo(x, y) -> boolean }: usado pela janela nativa, que resolve as solturas sozinha;
//               diz se o elemento no ponto (coordenadas do cliente) ou um ancestral tem a propriedade
//               de estilo --verbeta-soltar igual a "drop" (nunca dentro de um trecho inerte). Não há `resolver`: nem a janela nem o
//               navegador resolvem caminhos a partir da soltura que a página vê.
(function () {
  'use strict';

  var escopo = window;
  var FALHA = 'Não foi possível concluir a solicitação.';

  // O token da sessão chega no fragmento do endereço (/#t=<token>), que nunca vai a servidor algum, e sai da
  // barra de endereço. Fica também no sessionStorage: só desta aba e desta origem (outra porta não o lê), nunca
  // enviado a servidor. Recarregada, a página o acha lá; uma aba nova precisa do endereço com o token. Cada
  // chamada da ponte o leva no cabeçalho X-Verbeta-Token.
  var CHAVE_TOKEN = 'vbt-token';
  var FORMA_TOKEN = /^[0-9a-f]+$/;
  var token = '';
  var noEndereco = /^#t=([0-9a-f]+)$/.exec(escopo.location.hash);
  if (noEndereco) {
    token = noEndereco[1];
    escopo.history.replaceState(escopo.history.state, '', escopo.location.pathname + escopo.location.search);
  }
  try {
    if (token) {
      escopo.sessionStorage.setItem(CHAVE_TOKEN, token);
    } else {
      var guardado = escopo.sessionStorage.getItem(CHAVE_TOKEN);
      if (guardado && FORMA_TOKEN.test(guardado)) token = guardado;
    }
  } catch (_) {
    // Armazenamento bloqueado pelo navegador: o token fica só na memória, e recarregar pede o endereço de novo.
  }
  var METODOS = [
    'Estado',
    'SelecionarArquivos',
    'ArquivosSoltos',
    'Iniciar',
    'AbrirDocumento',
    'AbrirPendente',
    'SalvarDocumento',
    'ExportarDocumento',
    'SalvarConfiguracoes',
    'EscolherPasta',
    'Cancelar',
    'Repetir',
    'TelaPronta',
    'ConfirmarFechamento',
  ];

  // Lê a resposta em partes, decodificando cada uma enquanto a próxima chega, e entrega a `aoInicio` o
  // começo do texto assim que ele chega (um documento longo mostra as primeiras falas antes do resto).
  // O valor é o mesmo de resposta.json(), e fica pronto mais cedo: no fim só resta o JSON.parse.
  function lerComInicio(resposta, aoInicio) {
    var leitor = resposta.body.getReader();
    var decodificador = new TextDecoder();
    var textos = [];
    var tamanho = 0;
    var avisado = false;
    function proxima() {
      return leitor.read().then(function (r) {
        if (r.done) {
          textos.push(decodificador.decode());
          return JSON.parse(textos.join(''));
        }
        var texto = decodificador.decode(r.value, { stream: true });
        textos.push(texto);
        tamanho += texto.length;
        if (avisado || tamanho < 16384) return proxima();
        avisado = true;
        try {
          aoInicio(textos.join(''));
        } catch (erro) {
          if (typeof escopo.reportError === 'function') escopo.reportError(erro);
        }
        return proxima();
      });
    }
    return proxima();
  }

  function chamar(metodo, argumentos, corpo, aoInicio) {
    return fetch('/_ponte/' + encodeURIComponent(metodo), {
      method: 'POST',
      // Sempre com corpo, mesmo sem argumentos: o servidor recusa POST sem corpo.
      body: corpo !== undefined ? corpo : JSON.stringify(argumentos),
      headers: { 'Content-Type': 'application/json', 'X-Verbeta-Token': token },
      credentials: 'same-origin',
      cache: 'no-store',
    })
      .then(
        function (resposta) {
          if (!resposta.ok) throw new Error(FALHA);
          if (aoInicio && resposta.body && typeof resposta.body.getReader === 'function') {
            return lerComInicio(resposta, aoInicio);
          }
          return resposta.json();
        },
        function () {
          throw new Error(FALHA);
        },
      )
      .then(function (corpo) {
        if (corpo && corpo.ok === true) return corpo.valor === undefined ? null : corpo.valor;
        if (corpo && corpo.ok === false && typeof corpo.mensagem === 'string' && corpo.mensagem !== '') {
          throw corpo.mensagem;
        }
        throw new Error(FALHA);
      })
      .catch(function (falha) {
        // Corpo que não é JSON também é falha de transporte, nunca o texto técnico do leitor.
        if (typeof falha === 'string') throw falha;
        throw new Error(FALHA);
      });
  }

  var app = {};
  METODOS.forEach(function (metodo) {
    app[metodo] = function () {
      return chamar(metodo, Array.prototype.slice.call(arguments));
    };
  });

  var ouvintes = new Map();
  var escutados = new Set();
  var fonte = null;
  var espera = 1000;

  function decodificar(dado) {
    if (dado === undefined || dado === '') return null;
    try {
      return JSON.parse(dado);
    } catch (_) {
      return dado;
    }
  }

  function entregar(nome, dado) {
    var conjunto = ouvintes.get(nome);
    if (!conjunto) return;
    Array.from(conjunto).forEach(function (ouvinte) {
      try {
        ouvinte(dado);
      } catch (erro) {
        // Um ouvinte com defeito não impede os demais de receber o evento.
        if (typeof escopo.reportError === 'function') escopo.reportError(erro);
      }
    });
  }

  function escutar(nome) {
    if (!fonte || escutados.has(nome)) return;
    escutados.add(nome);
    fonte.addEventListener(nome, function (evento) {
      entregar(nome, decodificar(evento.data));
    });
  }

  function conectar() {
    if (fonte || typeof escopo.EventSource !== 'function') return;
    // O EventSource não manda cabeçalhos próprios: o token vai no endereço do fluxo.
    fonte = new escopo.EventSource('/_eventos?t=' + encodeURIComponent(token));
    escutados = new Set();
    fonte.addEventListener('open', function () {
      espera = 1000;
      // Estados empurrados antes da conexão (a primeira inclusive) ou enquanto ela caiu se perderam: busca o atual.
      if (ouvintes.has('estado')) {
        chamar('Estado', []).then(
          function (estado) {
            entregar('estado', estado);
          },
          function () {},
        );
      }
    });
    fonte.addEventListener('error', function () {
      // EventSource só desiste quando a resposta é recusada; então tenta de novo, cada vez mais devagar.
      if (fonte && fonte.readyState === 2) {
        fonte = null;
        setTimeout(conectar, espera);
        espera = Math.min(espera * 2, 30000);
      }
    });
    ouvintes.forEach(function (_, nome) {
      escutar(nome);
    });
  }

  var eventos = {
    ligar: function (nome, ouvinte) {
      var conjunto = ouvintes.get(nome);
      if (!conjunto) {
        conjunto = new Set();
        ouvintes.set(nome, conjunto);
      }
      // Embrulho próprio: o mesmo ouvinte ligado duas vezes tem dois desligamentos independentes.
      var proprio = function (dado) {
        ouvinte(dado);
      };
      conjunto.add(proprio);
      conectar();
      escutar(nome);
      return function () {
        conjunto.delete(proprio);
      };
    },
  };

  var soltar = {
    alvo: function (x, y) {
      var alvo = false;
      for (var el = document.elementFromPoint(x, y); el; el = el.parentElement) {
        // Quadro inerte (fechando): nada nele recebe soltura.
        if (el.hasAttribute('inert')) return false;
        if (getComputedStyle(el).getPropertyValue('--verbeta-soltar').trim() === 'drop') alvo = true;
      }
      return alvo;
    },
  };

  // O primeiro estado é pedido já, antes de a interface carregar: a resposta chega enquanto o script dela é
  // lido, e a primeira pintura já pode mostrar os trabalhos. A interface o toma uma só vez.
  var primeiroEstado = null;
  try {
    primeiroEstado = chamar('Estado', []);
    primeiroEstado.catch(function () {});
  } catch (_) {
    primeiroEstado = null;
  }

  escopo.vbtApp = app;
  escopo.vbtPrimeiroEstado = function () {
    var pedido = primeiroEstado;
    primeiroEstado = null;
    return pedido;
  };
  escopo.vbtChamarCorpo = function (metodo, corpo) {
    return chamar(metodo, null, corpo);
  };
  escopo.vbtChamarComInicio = function (metodo, argumentos, aoInicio) {
    return chamar(metodo, argumentos, undefined, aoInicio);
  };
  escopo.vbtEventos = eventos;
  escopo.vbtSoltar = soltar;
})();
