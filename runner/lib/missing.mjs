// Many file operations treat a missing file as an ordinary answer.

/** Settles with the promise's value, or with null when it fails because the file is missing. */
export async function nullWhenMissing(promise) {
  try {
    return await promise
  } catch (error) {
    if (error?.code === 'ENOENT') return null
    throw error
  }
}
