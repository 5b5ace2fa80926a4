// The release notes shown by the news dialog, newest first. Item n says the
// same thing in every language.
import type { LanguageId } from '../../shell/language'

export interface Release {
  version: string
  /** The release day as "YYYY-MM-DD". */
  date: string
  items: Record<LanguageId, readonly string[]>
}

export const releaseNotes: readonly Release[] = [
  {
    version: '1.0.0',
    date: '2026-11-27',
    items: {
      pt: [
        'Executar mostra quando o código está rodando, e Parar fica vermelho se a aba travar.',
        'Se o mecanismo falhar, a execução termina com um erro explicado em vez de continuar para sempre.',
        'Novo logotipo e novos ícones.',
      ],
      en: [
        'Run shows when code is running, and Stop turns red if the tab hangs.',
        'If the engine crashes, the run ends with an explained error instead of running forever.',
        'New logo and icons.',
      ],
      es: [
        'Ejecutar muestra cuándo se está ejecutando el código, y Detener se pone rojo si la pestaña se cuelga.',
        'Si el motor falla, la ejecución termina con un error explicado en lugar de seguir para siempre.',
        'Nuevo logotipo e iconos.',
      ],
      ja: [
        '実行中は「実行」ボタンでわかり、タブが応答しなくなると「停止」ボタンが赤くなります。',
        'エンジンがクラッシュしても実行が終わらないままになることはなく、説明付きのエラーで終了します。',
        '新しいロゴとアイコン。',
      ],
      zh: [
        '“运行”会显示代码正在运行，标签页卡住时“停止”会变红。',
        '引擎崩溃时，运行会以一条附带说明的错误结束，而不是一直运行下去。',
        '全新的徽标和图标。',
      ],
    },
  },
  {
    version: '0.1.0',
    date: '2026-11-24',
    items: {
      pt: [
        'Primeira versão para instalar: pacotes .deb e AppImage, com Node.js e npm incluídos.',
        'Interface em português, inglês, espanhol, japonês e chinês simplificado. Escolha em Preferências, Geral.',
        'O código roda enquanto você digita, com cada resultado na linha que o produziu.',
        'TypeScript, JSX, await no nível superior e comentários mágicos (//?).',
        'Modo Web: o código roda em uma página real, com DOM, fetch e canvas.',
        'Pacotes npm com tipos no editor, e uma biblioteca de trechos.',
        'IntelliSense, formatação com Prettier e um modo Vim opcional.',
        'Um registro local de falhas, em Ajuda, Registro.',
      ],
      en: [
        'First version to install: .deb and AppImage packages, with Node.js and npm included.',
        'Interface in Portuguese, English, Spanish, Japanese and Simplified Chinese. Choose it in Preferences, General.',
        'Code runs as you type, with each result on the line that produced it.',
        'TypeScript, JSX, top-level await and magic comments (//?).',
        'Web mode: the code runs in a real page, with the DOM, fetch and canvas.',
        'npm packages with types in the editor, and a snippet library.',
        'IntelliSense, formatting with Prettier and an optional Vim mode.',
        'A local log of failures, under Help, Log.',
      ],
      es: [
        'Primera versión para instalar: paquetes .deb y AppImage, con Node.js y npm incluidos.',
        'Interfaz en portugués, inglés, español, japonés y chino simplificado. Elígela en Preferencias, General.',
        'El código se ejecuta mientras escribes, con cada resultado en la línea que lo produjo.',
        'TypeScript, JSX, await de nivel superior y comentarios mágicos (//?).',
        'Modo Web: el código se ejecuta en una página real, con el DOM, fetch y canvas.',
        'Paquetes npm con tipos en el editor, y una biblioteca de fragmentos.',
        'IntelliSense, formato con Prettier y un modo Vim opcional.',
        'Un registro local de fallos, en Ayuda, Registro.',
      ],
      ja: [
        'インストールできる最初のバージョン：Node.js と npm を同梱した .deb と AppImage パッケージ。',
        'ポルトガル語、英語、スペイン語、日本語、簡体字中国語のインターフェース。環境設定の「一般」で選べます。',
        '入力するそばからコードが実行され、結果はそれぞれを生んだ行に表示されます。',
        'TypeScript、JSX、トップレベル await、マジックコメント (//?)。',
        'Web モード：コードは DOM、fetch、canvas が使える本物のページで実行されます。',
        'エディターで型が使える npm パッケージと、スニペットライブラリ。',
        'IntelliSense、Prettier による整形、オプションの Vim モード。',
        '障害のローカルログ。「ヘルプ」の「ログ」から開けます。',
      ],
      zh: [
        '第一个可安装的版本：.deb 和 AppImage 软件包，内含 Node.js 和 npm。',
        '界面支持葡萄牙语、英语、西班牙语、日语和简体中文。在“偏好设置”的“常规”中选择。',
        '代码随输入运行，每个结果显示在产生它的那一行。',
        'TypeScript、JSX、顶层 await 和魔法注释 (//?)。',
        'Web 模式：代码在真实页面中运行，可使用 DOM、fetch 和 canvas。',
        '编辑器中带类型的 npm 软件包，以及代码片段库。',
        'IntelliSense、Prettier 格式化和可选的 Vim 模式。',
        '本地故障日志，位于“帮助”>“日志”。',
      ],
    },
  },
]

/**
 * The release day in the long date style of the language `tag`. It is read
 * and written in UTC, so the calendar day is the same in every time zone.
 */
export function releaseDay(date: string, tag: string): string {
  const [year, month, day] = date.split('-').map(Number)
  return new Intl.DateTimeFormat(tag, { dateStyle: 'long', timeZone: 'UTC' }).format(Date.UTC(year, month - 1, day))
}
