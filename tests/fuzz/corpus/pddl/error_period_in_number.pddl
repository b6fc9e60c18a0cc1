(define (problem p)
(:init (= (fuel) 1.)))
