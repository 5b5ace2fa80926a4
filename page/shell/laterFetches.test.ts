// @vitest-environment happy-dom
import { expect, it } from 'vitest'
import { laterFetchesId, startLaterFetches } from './laterFetches'

it('fetches what the start document holds back only when started', () => {
  document.body.innerHTML = `<template id="${laterFetchesId}"><link rel="preload" as="script" href="/assets/a.js"></template>`
  const fetches = () => [...document.querySelectorAll('link[rel="preload"]')].map((link) => link.getAttribute('href'))
  expect(fetches()).toEqual([])
  startLaterFetches(document)
  expect(fetches()).toEqual(['/assets/a.js'])
  expect(document.head.contains(document.querySelector('link[rel="preload"]'))).toBe(true)
})
