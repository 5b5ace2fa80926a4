/** The find widget's class as far as the patch touches it. */
export interface FindWidgetClass {
  prototype: {
    _reveal(...args: unknown[]): unknown
    _hide(...args: unknown[]): unknown
  }
  __monacoFindWidgetTabIndexPatchApplied?: boolean
}

interface FindWidgetInstance {
  _domNode?: HTMLElement | null
}

const focusable = 'input, textarea, [tabindex], [role="button"], [role="checkbox"]'
const storeKey = '__monacoFindWidgetOriginalTabIndex'

function controls(widget: FindWidgetInstance): HTMLElement[] {
  const root = widget._domNode
  if (!root) return []
  return [...root.querySelectorAll<HTMLElement>(focusable)]
}

/** Takes the hidden widget's controls out of the Tab order, keeping their own tabindex. */
function leaveTabOrder(widget: FindWidgetInstance): void {
  for (const element of controls(widget)) {
    if (!(storeKey in element.dataset)) element.dataset[storeKey] = element.getAttribute('tabindex') ?? ''
    element.tabIndex = -1
  }
}

/** Gives the shown widget's controls their own tabindex back. */
function rejoinTabOrder(widget: FindWidgetInstance): void {
  for (const element of controls(widget)) {
    const stored = element.dataset[storeKey]
    if (stored === undefined) continue
    if (stored === '') element.removeAttribute('tabindex')
    else element.tabIndex = Number(stored)
    delete element.dataset[storeKey]
  }
}

/**
 * The editor hides its find widget but keeps it in the document, where its
 * controls would still take Tab stops. Wrap its show and hide operations, once
 * per page, so a hidden widget takes no part in the keyboard's Tab order.
 */
export function patchFindWidget(widgetClass: FindWidgetClass): void {
  if (widgetClass.__monacoFindWidgetTabIndexPatchApplied) return
  widgetClass.__monacoFindWidgetTabIndexPatchApplied = true
  const { _reveal: reveal, _hide: hide } = widgetClass.prototype
  widgetClass.prototype._reveal = function (this: FindWidgetInstance, ...args: unknown[]) {
    const result = reveal.apply(this, args)
    rejoinTabOrder(this)
    return result
  }
  widgetClass.prototype._hide = function (this: FindWidgetInstance, ...args: unknown[]) {
    const result = hide.apply(this, args)
    leaveTabOrder(this)
    return result
  }
}
