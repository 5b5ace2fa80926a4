// The run process's lifeline. The engine holds the other end of the
// lifeline socket: when the engine goes away, for whatever reason, the
// socket ends and the process ends itself and what the user's code started.
// While the user's code keeps the thread busy nothing here runs; the engine's
// end then ends the process through its parent (../runs/isolation.mjs). The
// process tells the engine on the lifeline the line its code last passed,
// which is all the engine can learn of a run that the system or V8 ends
// without warning.
import { Socket } from 'node:net'
import { readFileSync } from 'node:fs'
import { writeAll } from './blocking-write.mjs'

/**
 * Ends the run: in a namespace of its own, the end of this process ends every
 * process in it; in the run launcher, the launcher ends them when this
 * process ends; without either, its process group goes with it. The group is
 * led by the parent that stands in for a namespace, or by this process.
 */
export function endRun() {
  try {
    const group = ownGroup()
    // In its own PID namespace the process sees its group, led outside, as 0.
    if (group > 0) process.kill(-group, 'SIGKILL')
  } catch {
    // Nor can it name that group by the id the system's /proc gives.
  }
  process.kill(process.pid, 'SIGKILL')
}

function ownGroup() {
  const stat = readFileSync('/proc/self/stat', 'utf8')
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2])
}

/** Holds the lifeline on its file descriptor. Answers `tellLine(line)`. */
export function holdLifeline(fd) {
  const pipe = new Socket({ fd, readable: true, writable: false })
  pipe.on('end', endRun)
  pipe.on('close', endRun)
  pipe.on('error', endRun)
  pipe.resume()
  // Only the user's code keeps the process alive.
  pipe.unref()
  // Written with plain system calls, as the channel's messages are: a run's
  // first write through a stream costs it tenths of a millisecond.
  return (line) => writeAll(fd, Buffer.from(`${line}\n`))
}
