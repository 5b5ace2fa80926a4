// The name under which instrumented code reaches its run-time: a parameter of
// the function that a run's code becomes.
export const RUNTIME = '__tessik$'
