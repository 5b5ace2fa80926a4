// The queue of in-page dialogs: callers await an answer, the dialog host shows
// the oldest waiting request and answers it.

import { translate } from './i18n.svelte'

export interface DialogButton {
  id: string
  label: string
  primary?: boolean
  danger?: boolean
}

export interface DialogRequest {
  title: string
  message?: string
  /** When present, even empty, the dialog has a text field starting with this text. */
  input?: string
  buttons: DialogButton[]
}

export interface DialogResult {
  id: string
  value: string
}

export interface QueuedDialog extends DialogRequest {
  key: number
  done: (result: DialogResult) => void
}

export class DialogQueue {
  list: QueuedDialog[] = $state.raw([])
  #lastKey = 0

  /**
   * Queues a dialog and answers with the button chosen. When `withdrawn` resolves
   * before that, the dialog goes away unanswered, with the id "" (a rejection of it
   * changes nothing).
   */
  show(request: DialogRequest, withdrawn?: Promise<unknown>): Promise<DialogResult> {
    const key = ++this.#lastKey
    return new Promise((resolve) => {
      const done = (result: DialogResult) => {
        if (!this.list.some((entry) => entry.key === key)) return
        this.list = this.list.filter((entry) => entry.key !== key)
        resolve(result)
      }
      this.list = [...this.list, { ...request, key, done }]
      withdrawn?.then(
        () => done({ id: '', value: '' }),
        () => {},
      )
    })
  }

  alert(title: string, message: string): Promise<DialogResult> {
    return this.show({ title, message, buttons: [{ id: 'ok', label: translate('ok'), primary: true }] })
  }

  async confirm(title: string, message: string, yesLabel: string, danger = false): Promise<boolean> {
    const answer = await this.show({
      title,
      message,
      buttons: [
        { id: 'yes', label: yesLabel, primary: !danger, danger },
        { id: 'cancel', label: translate('cancel') },
      ],
    })
    return answer.id === 'yes'
  }
}

export const dialogQueue = new DialogQueue()

export const showDialog = (request: DialogRequest, withdrawn?: Promise<unknown>) => dialogQueue.show(request, withdrawn)
export const alertDialog = (title: string, message: string) => dialogQueue.alert(title, message)
export const confirmDialog = (title: string, message: string, yesLabel: string, danger = false) =>
  dialogQueue.confirm(title, message, yesLabel, danger)
