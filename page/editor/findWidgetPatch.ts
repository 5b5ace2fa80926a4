/** The find widget's class as far as the mend touches it. */
export interface FindWidgetClass {
  prototype: {
    _reveal(...args: unknown[]): unknown
    _updateButtons(): void
  }
  __findWidgetButtonsResynced?: boolean
}

/**
 * The editor package keeps its hidden find widget out of the Tab order: after
 * hiding it stores each control's tabindex and sets -1, after showing it puts
 * the stored values back. But hiding first disables the widget's own buttons
 * (tabindex -1), so that is what gets stored, and showing puts that -1 back over
 * the buttons the widget has just enabled again: a re-shown widget's buttons and
 * options could no longer be reached with Tab. Letting the widget set its
 * controls' state once more after showing gives them their own tabindex back.
 */
export function resyncFindWidgetButtons(widgetClass: FindWidgetClass): void {
  if (widgetClass.__findWidgetButtonsResynced) return
  widgetClass.__findWidgetButtonsResynced = true
  const reveal = widgetClass.prototype._reveal
  widgetClass.prototype._reveal = function (this: FindWidgetClass['prototype'], ...args: unknown[]) {
    const result = reveal.apply(this, args)
    this._updateButtons()
    return result
  }
}
