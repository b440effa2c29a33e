// Gera um DOCX jurídico e um acadêmico de exemplo na pasta dada (usado por conferir_libreoffice.sh).
// Uso, dentro de interface/: npx vite-node ../testes/exportacao/gerar_amostras.ts <pasta>
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Documento, Segmento } from '../../interface/src/comum/tipos';
import { gerarExportacao } from '../../interface/src/export/exportar';

const FRASES = [
  'Bom dia a todos, declaro aberta a audiência de instrução e julgamento.',
  'A testemunha foi advertida e compromissada na forma da lei, podendo faltar com a verdade apenas se quiser responder por isso.',
  'Sim, senhora, eu estava no local por volta das oito horas da noite, quando ouvi o barulho vindo da rua.',
  'Pode descrever o que viu em seguida?',
  'Vi dois homens discutindo perto do portão e depois um deles saiu correndo em direção à avenida principal, sem olhar para trás.',
  'Nada mais.',
];

function falas(ids: string[], quantas: number): Segmento[] {
  return Array.from({ length: quantas }, (_, i) => ({
    id: `s${i}`,
    falanteId: ids[i % ids.length]!,
    inicio: i * 17.4,
    fim: i * 17.4 + 15,
    texto: FRASES[i % FRASES.length]!,
  }));
}

function documento(extra: Partial<Documento>): Documento {
  return {
    versao: 1,
    id: 'amostra',
    titulo: 'Amostra',
    criadoEm: '2025-03-04T12:05:09.5Z',
    atualizadoEm: '2025-03-04T12:05:09.5Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'audiencia-2024-03-05.mp4', duracaoS: 5025.7, sha256: '9f'.repeat(32) },
    metadados: {},
    vocabulario: [],
    falantes: [],
    segmentos: [],
    ...extra,
  };
}

const juridico = documento({
  titulo: 'Audiência de instrução — processo 0001234-56.2024.8.26.0100',
  metadados: {
    processo: '0001234-56.2024.8.26.0100',
    juizo: '1ª Vara Criminal da Comarca de São Paulo',
    natureza: 'Ação penal',
    dataAudiencia: '2024-03-05',
  },
  falantes: [
    { id: 'j', nome: 'Juíza Ana' },
    { id: 't', nome: 'Testemunha' },
    { id: 'm', nome: 'Promotor de Justiça' },
  ],
  segmentos: falas(['j', 't', 'm'], 60),
});

const academico = documento({
  modelo: 'academico',
  titulo: 'Entrevista E-07',
  metadados: { pesquisa: 'Memórias do bairro operário', entrevistaCodigo: 'E-07', dataEntrevista: '2023-11-20' },
  falantes: [
    { id: 'p', nome: 'Pesquisadora', sigla: 'P' },
    { id: 'e', nome: 'Entrevistada', sigla: 'E1' },
  ],
  segmentos: falas(['p', 'e'], 60),
});

const pasta = process.argv[2];
if (!pasta) {
  console.error('Informe a pasta de saída.');
  process.exit(2);
}
mkdirSync(pasta, { recursive: true });
for (const [nome, doc] of [
  ['juridico', juridico],
  ['academico', academico],
] as const) {
  const r = await gerarExportacao(doc, 'docx');
  if (!r.ok) {
    console.error(r.mensagem);
    process.exit(1);
  }
  writeFileSync(join(pasta, `${nome}.docx`), r.valor);
  console.log(join(pasta, `${nome}.docx`));
}
