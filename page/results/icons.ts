/** Path data of the page's line icons, each one SVG path in a 24 by 24 view box. */
export const icons = Object.freeze({
  menu: 'M4 7h16M4 12h16M4 17h16',
  editor: 'M8 7 3 12l5 5M16 7l5 5-5 5',
  snippets: 'M5 4h14v17l-7-4-7 4z',
  packages: 'M3 7.5 12 3l9 4.5v9L12 21l-9-4.5zM3 7.5 12 12l9-4.5M12 12v9',
  settings: 'M4 7h10M18 7h2M4 17h2M10 17h10M14 4v6M6 14v6',
  run: 'M7 4v16l13-8z',
  stop: 'M5 5h14v14H5z',
  arc: 'M12 3a9 9 0 1 1-9 9',
  right: 'M9 5l7 7-7 7',
  down: 'M5 9l7 7 7-7',
  trash: 'M5 7h14M9 7V4h6v3M7 7v13h10V7',
  plus: 'M12 5v14M5 12h14',
  cross: 'M5 5l14 14M19 5 5 19',
  check: 'M5 12l5 5 9-10',
  web: 'M3 5h18v14H3zM3 9h18',
  minimize: 'M5 12h14',
  restore: 'M8 8h11v11H8zM5 16V5h11',
})

export type IconName = keyof typeof icons
