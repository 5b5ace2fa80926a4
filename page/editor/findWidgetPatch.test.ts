// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { patchFindWidget } from './findWidgetPatch.ts'

class FakeFindWidget {
  static hides = 0
  _domNode: HTMLElement | null
  constructor(root: HTMLElement | null) {
    this._domNode = root
  }
  _reveal() {}
  _hide() {
    FakeFindWidget.hides += 1
  }
}

function widgetRoot() {
  const root = document.createElement('div')
  root.innerHTML = `<input id="plain"><textarea id="area" tabindex="2"></textarea>
    <div id="button" role="button" tabindex="0"></div><div id="box" role="checkbox"></div><span id="text"></span>`
  return root
}

describe('find widget patch', () => {
  patchFindWidget(FakeFindWidget)
  patchFindWidget(FakeFindWidget)

  it('wraps once: the widget’s own operation runs once per call', () => {
    FakeFindWidget.hides = 0
    new FakeFindWidget(null)._hide()
    expect(FakeFindWidget.hides).toBe(1)
  })

  it('takes hidden controls out of the Tab order and gives each its own tabindex back', () => {
    const root = widgetRoot()
    const widget = new FakeFindWidget(root)
    const tabindex = (id: string) => root.querySelector(`#${id}`)!.getAttribute('tabindex')
    widget._hide()
    widget._hide()
    expect(['plain', 'area', 'button', 'box'].map(tabindex)).toEqual(['-1', '-1', '-1', '-1'])
    expect(tabindex('text')).toBeNull()
    widget._reveal()
    expect(['plain', 'area', 'button', 'box'].map(tabindex)).toEqual([null, '2', '0', null])
    expect(root.querySelector<HTMLElement>('#area')!.dataset.__monacoFindWidgetOriginalTabIndex).toBeUndefined()
  })
})
