(define (problem p)
(:init (= (fuel) (- 3))))
