(define (problem p)
(:init (located a)
       (< (fuel) 3))
(:goal (visited a)))
