/** The front end's version text. */
export const appVersion = '1.0.0'
