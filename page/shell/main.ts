import { mount } from 'svelte'
import Placeholder from '../frame/Placeholder.svelte'

mount(Placeholder, { target: document.getElementById('app')! })
